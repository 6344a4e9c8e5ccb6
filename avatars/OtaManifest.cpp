/*
 * Converts manifest text to an OtaManifest and back. Parse works through Read and EntryFrom, which
 * throw on a value of the wrong type; it catches that and returns nothing, so one bad runner
 * rejects the whole text instead of giving a partly filled manifest. Write builds an ordered JSON
 * object through EntryTo. The two directions share nothing but their key strings, which must stay
 * equal for a written manifest to read back.
 */
#include "avatars/OtaManifest.h"

#include "engine/core/Json.h"

namespace vestrel {

namespace {

template <typename T>
void Read(const Json& object, const char* key, T& field) {
    auto it = object.find(key);
    // An explicit null counts as a missing key. A value that cannot convert to T makes get throw,
    // which ends the whole parse.
    if (it != object.end() && !it->is_null()) field = it->get<T>();
}

OtaRunnerEntry EntryFrom(const Json& j) {
    OtaRunnerEntry e;
    // On a non-object, find reports no match, so without this check a runner given as a number
    // would become an entry of defaults.
    if (!j.is_object()) throw Json::type_error::create(302, "a runner must be an object", &j);
    Read(j, "id", e.id);
    Read(j, "displayName", e.displayName);
    Read(j, "grade", e.grade);
    Read(j, "access", e.access);
    Read(j, "role", e.role);
    Read(j, "bodyBase", e.bodyBase);
    Read(j, "cardTitle", e.cardTitle);
    Read(j, "revision", e.revision);
    Read(j, "headFile", e.headFile);
    Read(j, "textures", e.textures);
    Read(j, "cardFile", e.cardFile);
    Read(j, "outfitFile", e.outfitFile);
    Read(j, "sha256", e.sha256);
    Read(j, "textureSha256", e.textureSha256);
    Read(j, "cardSha256", e.cardSha256);
    Read(j, "outfitSha256", e.outfitSha256);
    return e;
}

OrderedJson EntryTo(const OtaRunnerEntry& e) {
    OrderedJson j;
    j["id"] = e.id;
    j["displayName"] = e.displayName;
    j["grade"] = e.grade;
    j["access"] = e.access;
    j["role"] = e.role;
    j["bodyBase"] = e.bodyBase;
    j["cardTitle"] = e.cardTitle;
    j["revision"] = e.revision;
    j["headFile"] = e.headFile;
    j["textures"] = e.textures;
    j["cardFile"] = e.cardFile;
    j["outfitFile"] = e.outfitFile;
    j["sha256"] = e.sha256;
    j["textureSha256"] = e.textureSha256;
    j["cardSha256"] = e.cardSha256;
    j["outfitSha256"] = e.outfitSha256;
    return j;
}

}  // namespace

std::optional<OtaManifest> OtaManifestJson::Parse(std::string_view text, std::string* error) {
    try {
        Json j = Json::parse(text);
        if (!j.is_object()) {
            if (error) *error = "the manifest is not a JSON object";
            return std::nullopt;
        }
        OtaManifest m;
        Read(j, "version", m.version);
        Read(j, "generation", m.generation);
        Read(j, "resetCache", m.resetCache);
        Read(j, "updatedAt", m.updatedAt);
        auto runners = j.find("runners");
        if (runners != j.end() && !runners->is_null()) {
            if (!runners->is_array()) throw Json::type_error::create(302, "runners must be an array", &*runners);
            m.hasRunners = true;
            for (const Json& r : *runners) m.runners.push_back(EntryFrom(r));
        }
        return m;
    } catch (const Json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::string OtaManifestJson::Write(const OtaManifest& manifest) {
    OrderedJson j;
    j["version"] = manifest.version;
    j["generation"] = manifest.generation;
    j["resetCache"] = manifest.resetCache;
    j["updatedAt"] = manifest.updatedAt;
    // Created before the loop so that an empty list is written as [] and reads back with
    // hasRunners set; the flag itself is not written.
    j["runners"] = OrderedJson::array();
    for (const OtaRunnerEntry& e : manifest.runners) j["runners"].push_back(EntryTo(e));
    return j.dump(2) + "\n";
}

}  // namespace vestrel

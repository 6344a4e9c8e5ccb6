/*
 * Each getter looks its field up through Field or List, checks the stored JSON type before
 * converting, and returns either the value or a default, so a damaged record can still be read.
 * Complaints go through Note into one list, which the readers made by Objects share with their
 * parent; asking the outer reader for its problems therefore covers nested elements too.
 * KeepOriginalIfUnusable must run after the fields have been read, when the list is filled, and
 * before the key is stored again, because it fetches the text from PlayerPrefs at that moment.
 */
#include "rules/RecordFields.h"

#include <climits>
#include <cmath>
#include <limits>

#include "engine/core/PlayerPrefs.h"
#include "rules/SavedRecord.h"

namespace vestrel {

// The pointer refers into the record itself, so it is usable only while that record lives
// unchanged.
const Json* RecordFields::Field(const char* name) const {
    auto it = record_.find(name);
    if (it == record_.end() || it->is_null()) return nullptr;
    return &*it;
}

const Json* RecordFields::List(const char* name) {
    const Json* v = Field(name);
    if (v && !v->is_array()) {
        Note(name, "is not a list");
        return nullptr;
    }
    return v;
}

// where_ holds the path down to this reader: with "runs[2]." and the name "score" the entry starts
// "runs[2].score".
void RecordFields::Note(const char* name, const char* what) { problems_->push_back(where_ + name + " " + what); }

std::int64_t RecordFields::Int64(const char* name, std::int64_t fallback) {
    const Json* v = Field(name);
    if (!v) return fallback;
    // Unsigned values are tested first because they also count as integers; 9223372036854775808
    // would otherwise wrap to a negative number.
    if (v->is_number_unsigned()) {
        if (v->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            Note(name, "is out of range");
            return fallback;
        }
        return static_cast<std::int64_t>(v->get<std::uint64_t>());
    }
    if (v->is_number_integer()) return v->get<std::int64_t>();
    Note(name, "is not a whole number");
    return fallback;
}

int RecordFields::Int(const char* name, int fallback) {
    const Json* v = Field(name);
    if (!v) return fallback;
    // A wrong type is noted inside Int64, which then returns the fallback; that fits an int, so
    // the field is not noted twice. 3000000000 passes Int64 and is noted here.
    std::int64_t wide = Int64(name, fallback);
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
        Note(name, "is out of range");
        return fallback;
    }
    return static_cast<int>(wide);
}

double RecordFields::Double(const char* name, double fallback) {
    const Json* v = Field(name);
    if (!v) return fallback;
    if (v->is_number()) {
        double d = v->get<double>();
        // A number that is not finite falls through to the note below.
        if (std::isfinite(d)) return d;
    }
    Note(name, "is not a number");
    return fallback;
}

std::string RecordFields::String(const char* name, const std::string& fallback) {
    const Json* v = Field(name);
    if (!v) return fallback;
    if (v->is_string()) return v->get<std::string>();
    Note(name, "is not a text");
    return fallback;
}

bool RecordFields::Bool(const char* name, bool fallback) {
    const Json* v = Field(name);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    Note(name, "is not true or false");
    return fallback;
}

std::vector<RecordFields> RecordFields::Objects(const char* name) {
    std::vector<RecordFields> out;
    const Json* v = List(name);
    if (!v) return out;
    std::string prefix = where_ + name + "[";
    for (std::size_t i = 0; i < v->size(); ++i) {
        const Json& element = (*v)[i];
        if (element.is_object()) {
            // The child keeps a reference to the element, not a copy, so the parsed record must
            // outlive every reader returned here. The index in the prefix is the place in the
            // stored list, skipped elements included.
            out.push_back(RecordFields(element, prefix + std::to_string(i) + "].", problems_));
        } else {
            Note(name, "holds an element that is not an object");
        }
    }
    return out;
}

// Skipping closes the gap, so a result's index may differ from its place in the record; StringList
// keeps the places.
std::vector<std::string> RecordFields::Strings(const char* name) {
    std::vector<std::string> out;
    const Json* v = List(name);
    if (!v) return out;
    for (const Json& element : *v) {
        if (element.is_string()) {
            out.push_back(element.get<std::string>());
        } else {
            Note(name, "holds an element that is not a text");
        }
    }
    return out;
}

std::vector<int> RecordFields::IntList(const char* name) {
    std::vector<int> out;
    const Json* v = List(name);
    if (!v) return out;
    for (const Json& element : *v) {
        // The unsigned test must come before the signed reads: 18446744073709551615 read as signed
        // would be -1 and pass as a whole number.
        bool whole = element.is_number_integer() && !(element.is_number_unsigned() && element.get<std::uint64_t>() > INT_MAX) &&
                     element.get<std::int64_t>() >= INT_MIN && element.get<std::int64_t>() <= INT_MAX;
        if (!whole) Note(name, "holds an element that is not a whole number");
        out.push_back(whole ? static_cast<int>(element.get<std::int64_t>()) : 0);
    }
    return out;
}

std::vector<std::string> RecordFields::StringList(const char* name) {
    std::vector<std::string> out;
    const Json* v = List(name);
    if (!v) return out;
    for (const Json& element : *v) {
        if (!element.is_string() && !element.is_null()) Note(name, "holds an element that is not a text");
        // One entry is added per element whatever its type, so later texts keep their index.
        out.push_back(element.is_string() ? element.get<std::string>() : std::string());
    }
    return out;
}

void RecordFields::KeepOriginalIfUnusable(const std::string& key) const {
    if (HasProblems()) SavedRecord::KeepUnreadable(key, PlayerPrefs::GetString(key), Problems());
}

std::string RecordFields::Problems() const {
    std::string text;
    for (const auto& p : *problems_) text += (text.empty() ? "" : "; ") + p;
    return text;
}

}  // namespace vestrel

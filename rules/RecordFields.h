#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace vestrel {

// Reads the fields of a parsed saved record. An absent or null field gives the
// fallback; a field of the wrong type (or a number beyond its type) also gives
// the fallback and is noted, so the loader can keep the original text aside
// before its repaired record replaces it.
class RecordFields {
public:
    explicit RecordFields(const Json& record, std::string where = "") : record_(record), where_(std::move(where)) {}

    std::int64_t Int64(const char* name, std::int64_t fallback);
    int Int(const char* name, int fallback);
    double Double(const char* name, double fallback);
    std::string String(const char* name, const std::string& fallback = "");
    bool Bool(const char* name, bool fallback);
    // The elements of a list of objects; other elements are skipped and noted.
    std::vector<RecordFields> Objects(const char* name);
    // The texts of a list of texts; other elements are skipped and noted.
    std::vector<std::string> Strings(const char* name);
    // A list of whole numbers read by position (the place of an element means
    // something): an element that is not a whole number reads as 0 and is noted.
    std::vector<int> IntList(const char* name);
    // A list of texts read by position: a null element reads as empty text (as
    // older records wrote it); any other element that is not a text also reads
    // as empty and is noted.
    std::vector<std::string> StringList(const char* name);

    // When anything was noted, keeps the record's stored text under the backup
    // key with a warning naming the fields.
    void KeepOriginalIfUnusable(const std::string& key) const;

    bool HasProblems() const { return !problems_->empty(); }
    std::string Problems() const;

private:
    RecordFields(const Json& record, std::string where, std::shared_ptr<std::vector<std::string>> problems)
        : record_(record), where_(std::move(where)), problems_(std::move(problems)) {}
    const Json* Field(const char* name) const;
    // The field when it is a list; absent, null or noted as not a list gives null.
    const Json* List(const char* name);
    void Note(const char* name, const char* what);

    const Json& record_;
    std::string where_;
    std::shared_ptr<std::vector<std::string>> problems_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace vestrel

#pragma once

#include <array>
#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/DamagedFile.h"
#include "core/PDator.h"
#include "core/PRefPtr.h"

// The settings store: binds the variables of g_Settings to the keys of
// "config.cfg", reads the file at start-up and rewrites it at exit.
class CPConfig {
public:
    static constexpr size_t kBucketCount = 193;

    CPConfig();
    virtual ~CPConfig();
    CPConfig(const CPConfig&) = delete;
    CPConfig& operator=(const CPConfig&) = delete;

    void RegisterKeys();
    void Register(const std::string& key, const CPRefPtr<CPDator>& item);

    // Reads a plain file on disk only; a missing file changes nothing, and
    // one that is there but cannot be read is logged and kept: Save leaves
    // it as it is. One read with damage is kept aside before Save writes
    // over it.
    void Load(const std::string& path);
    // The lines as SettingsLines reads them; what was damaged, empty when
    // every line was taken as written.
    std::string Read(std::string_view text);
    // False, with a log line, for a line whose key or value is refused.
    bool ParseLine(const std::string& line);
    bool SetFromText(const std::string& key, const std::string& value, int sign);

    // One "key = value\r\n" line per setting, in the store's fixed order.
    std::string ToText() const;
    void Save(const std::string& path);

    void ReleaseItems();
    CPDator* Find(const std::string& key) const;

private:
    using Item = std::pair<std::string, CPRefPtr<CPDator>>;
    using Bucket = std::list<Item>;

    static size_t BucketOf(const std::string& key);
    void Bind(const char* key, int32_t& variable);
    void Bind(const char* key, float& variable);

    std::array<Bucket, kBucketCount> items_;
    std::vector<CPRefPtr<CPDator>> holders_;
    std::string keptPath_;
    DamagedFile damaged_;
};

CPConfig* GetConfig();

#pragma once

#include <string>
#include <vector>

#include "platform/PlatError.h"

// Walks a folder listing on disk, such as "data\\*.*". Names come in
// ascending byte order; "*.*" matches every name, dotted or not.
class CPFileFinder {
public:
    struct FoundEntry {
        std::string name;
        bool folder = false;
    };

    explicit CPFileFinder(const std::string& pattern);
    virtual ~CPFileFinder() = default;

    // 0 with the first match, or 0x80004005 when nothing matches or the
    // folder does not exist.
    plat::HRESULT First();
    bool Next();

    const FoundEntry& GetFoundEntry() const { return found_; }
    const std::string& GetFoundName() const { return found_.name; }
    bool IsFolder() const { return found_.folder; }

private:
    bool Matches(const std::string& name) const;
    bool TakeCurrent();

    std::string pattern_;
    std::vector<FoundEntry> search_;
    size_t next_ = 0;
    FoundEntry found_;
};

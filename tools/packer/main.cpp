// The archive packer: turns a folder into a "game<N>.dat" data archive, and
// lists or extracts an archive through the engine's own archive reader.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/PArchive.h"
#include "core/PArchiveBuilder.h"

namespace fs = std::filesystem;

namespace {

// 1 when an operation fails, 2 for a wrong command line, including a pack folder that is not a
// folder or an N that is not a number.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Usage() {
    std::fputs(
        "usage:\n"
        "  packer pack <folder> <N> [<output folder>]  pack the folder's files into <output folder>/game<N>.dat\n"
        "                                              (default output folder: data); the folder's own name\n"
        "                                              is the archive's root, so pack a folder named data\n"
        "  packer list <archive>                       list the packed files and their sizes\n"
        "  packer extract <archive> <output folder>    write every packed file below the output folder\n",
        stderr);
    // Returning the code lets each caller end with return Usage().
    return kUsage;
}

bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    // Reads through the stream buffer to the end; only badbit counts as failure.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteWholeFile(const fs::path& path, std::span<const uint8_t> bytes) {
    std::error_code error;
    if (path.has_parent_path()) {
        // A folder that cannot be made is not reported here; the open or write below then fails
        // and is reported instead.
        fs::create_directories(path.parent_path(), error);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the stream, so a failed flush shows in the fail check.
    out.close();
    return !out.fail();
}

std::string RootName(const fs::path& folder) {
    // A folder given with a trailing separator, such as "./data/", has an empty filename, so its
    // parent's last part is used; both "data" and "./data/" yield "data".
    const fs::path absolute = fs::absolute(folder).lexically_normal();
    return (absolute.has_filename() ? absolute : absolute.parent_path()).filename().string();
}

int Pack(const fs::path& folder, const std::string& number, const fs::path& outputFolder) {
    // N must be a non-empty run of decimal digits.
    if (!fs::is_directory(folder) || number.empty() ||
        number.find_first_not_of("0123456789") != std::string::npos) {
        return Usage();
    }
    const fs::path output = outputFolder / ("game" + number + ".dat");
    CPArchiveBuilder builder(RootName(folder));
    size_t count = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        // Skips anything that is not a regular file, and the output archive itself when it lies
        // inside the folder. While the output does not exist yet, equivalent sets error and
        // returns false, so nothing is skipped.
        if (!entry.is_regular_file() || fs::equivalent(entry.path(), output, error)) {
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(entry.path(), bytes)) {
            std::fprintf(stderr, "cannot read %s\n", entry.path().c_str());
            return kFailed;
        }
        // Entry names are relative to the folder, with '/' separators on every platform.
        builder.AddFile(entry.path().lexically_relative(folder).generic_string(), bytes);
        ++count;
    }
    std::vector<uint8_t> archive;
    // Build returns false when the packed data would not fit in one archive.
    if (!builder.Build(archive)) {
        std::fputs("the files are too large for one archive\n", stderr);
        return kFailed;
    }
    if (!WriteWholeFile(output, archive)) {
        std::fprintf(stderr, "cannot write %s\n", output.c_str());
        return kFailed;
    }
    std::printf("packed %zu files into %s\n", count, output.c_str());
    return 0;
}

// Entries in name order; false (with the reader's log line) for an archive
// the engine would refuse.
bool Open(const fs::path& path, CPArchive& archive, std::vector<const CPArchiveEntry*>& entries) {
    if (plat::Failed(archive.Mount(path.string()))) {
        return false;
    }
    for (const CPArchiveEntry& entry : archive.GetEntries()) {
        entries.push_back(&entry);
    }
    // Sorting by name gives list and extract a fixed order, whatever order the archive stores.
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->name < b->name; });
    return true;
}

int List(const fs::path& path) {
    CPArchive archive(ArchiveNumber(path.filename().string()), path.string());
    std::vector<const CPArchiveEntry*> entries;
    if (!Open(path, archive, entries)) {
        return kFailed;
    }
    for (const CPArchiveEntry* entry : entries) {
        std::printf("%10u  %s\n", entry->size, entry->name.c_str());
    }
    return 0;
}

int Extract(const fs::path& path, const fs::path& outputFolder) {
    CPArchive archive(ArchiveNumber(path.filename().string()), path.string());
    std::vector<const CPArchiveEntry*> entries;
    if (!Open(path, archive, entries)) {
        return kFailed;
    }
    for (const CPArchiveEntry* entry : entries) {
        // Mounting accepts only plain names, so a stored path never leaves the output folder.
        std::string relative = entry->name;
        // Turns backslashes into '/', so each folder part of a stored name becomes a folder under
        // the output folder on any platform.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        ByteBuffer bytes;
        const fs::path target = outputFolder / relative;
        // The first entry that cannot be read or written stops the extract; files written before
        // it are kept.
        if (archive.ReadEntry(*entry, bytes) != CPArchive::ReadResult::Ok || !WriteWholeFile(target, bytes)) {
            std::fprintf(stderr, "cannot extract %s\n", entry->name.c_str());
            return kFailed;
        }
    }
    std::printf("extracted %zu files into %s\n", entries.size(), outputFolder.c_str());
    return 0;
}

int Run(const std::vector<std::string>& args) {
    // pack takes a folder, N and an optional output folder, which defaults to "data".
    if (args.size() >= 3 && args.size() <= 4 && args[0] == "pack") {
        return Pack(args[1], args[2], args.size() == 4 ? fs::path(args[3]) : fs::path("data"));
    }
    if (args.size() == 2 && args[0] == "list") {
        return List(args[1]);
    }
    if (args.size() == 3 && args[0] == "extract") {
        return Extract(args[1], args[2]);
    }
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // argv[0] is dropped, so args[0] is the command. A filesystem exception, such as one from
        // the directory walk, ends the run with its message and code 1.
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const fs::filesystem_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return kFailed;
    }
}

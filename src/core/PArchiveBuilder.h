#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Lays out archive bytes in the form CPArchive mounts: one root folder with
// its folders and files in name order, the directory scrambled as one buffer
// and each file scrambled by itself.
class CPArchiveBuilder {
public:
    explicit CPArchiveBuilder(const std::string& rootName);

    // The path lies inside the root; "\\" or "/" separate its folders.
    void AddFile(const std::string& path, const std::vector<uint8_t>& bytes);
    // False when the packed data outgrow the format's signed 32-bit offsets.
    bool Build(std::vector<uint8_t>& archive) const;

private:
    struct Node {
        std::map<std::string, Node> children;
        std::vector<uint8_t> bytes;
        bool file = false;
    };

    static bool Lay(const std::string& name, const Node& node, std::vector<uint8_t>& directory,
                    std::vector<uint8_t>& data);

    std::string rootName_;
    Node root_;
};

#include "scene/DescriptionDocument.h"

#include "core/PathResolver.h"

bool LoadDescriptionDocument(const std::string& file, TiXmlDocument& document) {
    std::string path;
    if (ResolveGameReadPath("Data\\Descriptions\\" + file, path) &&
        document.LoadFile(path.c_str(), TIXML_DEFAULT_ENCODING)) {
        return true;
    }
    document.Clear();
    return false;
}

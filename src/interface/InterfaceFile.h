#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"

// The text of an interface file, "Data\Interface\<name>1024.int": three
// header lines (the interface's script; "texture,width,height"; the light
// "any,on,dx,dy,dz,r,g,b[,smooth]"), then element blocks, each a keyword
// line ("window", "button", "textedit" or "text", any letter case) followed
// by its definition lines (three for a button, one otherwise).
struct InterfaceElementBlock {
    enum Kind { Window, Button, TextEdit, Text };

    Kind kind = Window;
    // Case kept; a line past the end of the file reads as empty.
    std::vector<std::string> lines;
};

struct InterfaceFileContents {
    std::string script;
    std::string texture;
    float textureWidth = 0.0f;
    float textureHeight = 0.0f;
    bool lightOn = false;
    // A directional light when on.
    plat::gfx::D3DLIGHT9 light{};
    std::string effect;
    std::vector<InterfaceElementBlock> elements;
};

// False when the file ends before its three header lines.
bool ReadInterfaceFile(const void* data, int32_t size, InterfaceFileContents& contents);

// An element line: its name, one space, then its fields separated by ","
// (only the first two space-separated parts count).
struct ElementLine {
    std::string name;
    std::vector<std::string> fields;
};
ElementLine SplitElementLine(const std::string& line);

// "name x,y,font,maxLength[,anchor[,text]]".
struct EditBoxLine {
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
    std::string font;
    int32_t maxLength = 0;
    std::string anchor;
    std::string text;
};
EditBoxLine ReadEditBoxLine(const std::string& line);

// "name font,x,y,stringKey[,anchor]".
struct TextLine {
    std::string name;
    std::string font;
    float x = 0.0f;
    float y = 0.0f;
    std::string key;
    std::string anchor;
};
TextLine ReadTextLine(const std::string& line);

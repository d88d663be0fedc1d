#include "meshwriter/GameModels.h"

#include <cstdio>

#include "meshwriter/MeshWriter.h"
#include "meshwriter/ShapeBuilder.h"

namespace meshwriter {

namespace {

using plat::gfxx::D3DXVECTOR3;

// Tiles are 2.0 apart; a tile leaves a small gap to its neighbours and has
// its top at z = 0.
constexpr float kTileHalf = 0.95f;
constexpr float kTileDepth = 0.4f;

ModelFile Text(const std::string& name, const std::string& text) { return {name, {text.begin(), text.end()}}; }

// The level loads its models 20 layers up and draws the puzzle through its
// box camera on layer 70, so the puzzle's models sit from layer 70 on; the
// scenery of the path view stays below.
constexpr int kPuzzleType = 51;
// The path view's scenery is seen from afar, through the path camera's far
// reaching second view on layer 120.
constexpr int kFarSceneryType = 100;

// One section of node keys: the plain effect, a texture and a layer type,
// then any further "key = value" lines.
std::string Section(const std::string& node, const std::string& texture, int type,
                    const std::vector<std::string>& keys = {}) {
    std::string text = "[" + node + "]\r\neffectfile = simple.fx\r\ntexturefile1 = " + texture +
                       "\r\ntype = " + std::to_string(type) + "\r\n";
    for (const std::string& key : keys) {
        text += key + "\r\n";
    }
    return text;
}

std::string Description(const std::string& mesh, const std::string& sections) {
    return "mesh = " + mesh + "\r\n" + sections;
}

// A node drawn by its shape and picked by one box around centre.
PlainNode Solid(const std::string& name, const ShapeBuilder& shape, const D3DXVECTOR3& centre,
                const D3DXVECTOR3& half) {
    return PlainNode{name, shape.Get(), {Box{centre, half}}, {}};
}

PlainNode BevelledSolid(const std::string& name, const D3DXVECTOR3& centre, const D3DXVECTOR3& half, float bevel,
                        float repeat = 1.0f) {
    return Solid(name, ShapeBuilder().BevelledBox(centre, half, bevel, repeat), centre, half);
}

ModelFile Mesh(const std::string& name, const PlainNode& root) { return {name, MeshWriter::PlainFile({root})}; }

void AddBlock(std::vector<ModelFile>& files) {
    files.push_back(Mesh("cuboid_small1.msh", BevelledSolid("block", D3DXVECTOR3(), D3DXVECTOR3(1, 1, 1), 0.12f)));
    files.push_back(Text("cuboid_small1.rdf", Description("cuboid_small1.msh", Section("block", "block.tga", kPuzzleType))));
}

// Every tile model shares one mesh; the description gives the look.
void AddTiles(std::vector<ModelFile>& files) {
    const D3DXVECTOR3 half(kTileHalf, kTileHalf, kTileDepth / 2);
    files.push_back(Mesh("tile.msh", BevelledSolid("tile", D3DXVECTOR3(0, 0, -kTileDepth / 2), half, 0.06f)));
    const auto tile = [&files](const std::string& model, const std::string& texture) {
        files.push_back(Text(model, Description("tile.msh", Section("tile", texture, kPuzzleType, {"shadow = 0"}))));
    };
    for (int n = 1; n <= 7; ++n) {
        tile("plate_" + std::to_string(n) + ".rdf", "plate.tga");
    }
    for (const char* kind : {"strong", "finish", "teleenter", "teleexit", "weak", "ring", "ringdouble", "ringoff",
                             "door", "doorshut"}) {
        tile(std::string(kind) + ".rdf", std::string(kind) + ".tga");
    }
}

// The board under the tiles (placed 4 below them): three slabs.
void AddBoards(std::vector<ModelFile>& files) {
    const std::vector<std::string> board = {"shadow = 0", "collision = 0"};
    ShapeBuilder framed;
    framed.BevelledBox(D3DXVECTOR3(0, 0, -0.5f), D3DXVECTOR3(24, 24, 0.5f), 0.3f, 6.0f);
    for (const float side : {-1.0f, 1.0f}) {
        framed.BevelledBox(D3DXVECTOR3(side * 23.5f, 0, 0.4f), D3DXVECTOR3(0.5f, 24, 0.4f), 0.15f, 1.0f);
        framed.BevelledBox(D3DXVECTOR3(0, side * 23.5f, 0.4f), D3DXVECTOR3(23, 0.5f, 0.4f), 0.15f, 1.0f);
    }
    const struct {
        const char* model;
        const char* mesh;
        PlainNode root;
    } boards[] = {
        {"plane.rdf", "plane.msh",
         BevelledSolid("board", D3DXVECTOR3(0, 0, -0.5f), D3DXVECTOR3(28, 28, 0.5f), 0.3f, 7)},
        {"plane2.rdf", "plane2.msh", Solid("board", framed, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(24, 24, 1))},
        {"plane3.rdf", "plane3.msh", BevelledSolid("board", D3DXVECTOR3(0, 0, -1), D3DXVECTOR3(32, 32, 1), 1.0f, 8)},
    };
    for (const auto& entry : boards) {
        files.push_back(Mesh(entry.mesh, entry.root));
        files.push_back(Text(entry.model, Description(entry.mesh, Section("board", "ground.tga", kPuzzleType, board))));
    }
}

// Four arrows in the cells around the block, each picked by its own box,
// with a larger highlighted form that is hidden and cannot be picked. The
// root's flat box lies under them, so a pick reaches the arrows.
void AddArrows(std::vector<ModelFile>& files) {
    const struct {
        const char* name;
        D3DXVECTOR3 direction;
    } arrows[] = {{"up", {0, 1, 0}}, {"down", {0, -1, 0}}, {"left", {-1, 0, 0}}, {"right", {1, 0, 0}}};
    PlainNode root{"arrows", {}, {Box{D3DXVECTOR3(0, 0, -0.025f), D3DXVECTOR3(3.2f, 3.2f, 0.025f)}}, {}};
    std::string sections = "[arrows]\r\nshadow = 0\r\n";
    for (const auto& arrow : arrows) {
        const D3DXVECTOR3& d = arrow.direction;
        const D3DXVECTOR3 middle = d * 2.0f + D3DXVECTOR3(0, 0, 0.05f);
        const D3DXVECTOR3 half(d.x != 0 ? 0.85f : 0.7f, d.y != 0 ? 0.85f : 0.7f, 0.05f);
        root.children.push_back(
            Solid(arrow.name, ShapeBuilder().Arrow(d * 1.15f + D3DXVECTOR3(0, 0, 0.02f), d, 1.6f, 1.3f), middle, half));
        root.children.push_back(PlainNode{
            std::string(arrow.name) + "_a",
            ShapeBuilder().Arrow(d * 1.08f + D3DXVECTOR3(0, 0, 0.04f), d, 1.75f, 1.45f).Get(), {}, {}});
        sections += Section(arrow.name, "arrow.tga", kPuzzleType + 1, {"shadow = 0"});
        sections += Section(std::string(arrow.name) + "_a", "teleexit.tga", kPuzzleType + 1,
                            {"shadow = 0", "visible = 0", "collision = 0"});
    }
    files.push_back(Mesh("arrows.msh", root));
    files.push_back(Text("arrows.rdf", Description("arrows.msh", sections)));
}

void AddSky(std::vector<ModelFile>& files) {
    // Large enough to hold the mansion seen from anywhere on the path, small
    // enough that its corners stay within the second view's reach.
    files.push_back(Mesh("skybox.msh", PlainNode{"sky", ShapeBuilder().InsideBox(D3DXVECTOR3(1100, 1100, 1100)).Get(),
                                                  {}, {}}));
    files.push_back(Text("skybox.rdf", Description("skybox.msh",
                                                   Section("sky", "sky.tga", kFarSceneryType, {"shadow = 0", "collision = 0"}))));
}

// Four pillars around the board.
void AddScenery(std::vector<ModelFile>& files) {
    ShapeBuilder pillars;
    PlainNode root{"pillars", {}, {}, {}};
    for (const float x : {-30.0f, 30.0f}) {
        for (const float y : {-30.0f, 30.0f}) {
            const D3DXVECTOR3 centre(x, y, 1.0f);
            const D3DXVECTOR3 half(1.2f, 1.2f, 7.0f);
            pillars.BevelledBox(centre, half, 0.25f, 1.0f);
            root.boxes.push_back(Box{centre, half});
        }
    }
    root.geometry = pillars.Get();
    files.push_back(Mesh("level1.msh", root));
    files.push_back(Text("level1.rdf", Description("level1.msh", Section("pillars", "strong.tga", 21,
                                                                         {"collision = 0"}))));
}

// The mansion of the path view, written a hundred times its size (the level
// scales it down), standing where the path circles. Its lamps come in pairs:
// a lit part shown as the player gets further and the dark part it
// replaces.
void AddMansion(std::vector<ModelFile>& files) {
    const D3DXVECTOR3 base(-756, -12681, 0);
    PlainNode house = BevelledSolid("mansion", base + D3DXVECTOR3(0, 0, 1500), D3DXVECTOR3(2000, 1200, 1500), 60);
    ShapeBuilder tower;
    tower.BevelledBox(base + D3DXVECTOR3(0, 0, 4500), D3DXVECTOR3(500, 500, 4500), 40);
    house.children.push_back(Solid("tower", tower, base + D3DXVECTOR3(0, 0, 4500), D3DXVECTOR3(500, 500, 4500)));
    const auto pair = [&](const std::string& lit, const std::string& dark, const D3DXVECTOR3& at,
                          const D3DXVECTOR3& half) {
        house.children.push_back(BevelledSolid(lit, base + at, half * 1.1f, 10));
        house.children.push_back(BevelledSolid(dark, base + at, half, 10));
    };
    const float front = -1250.0f;
    for (int n = 1; n <= 10; ++n) {
        const std::string number = std::to_string(n);
        const float x = -1800.0f + 400.0f * static_cast<float>(n - 1);
        pair("light" + number, "light_off" + number, D3DXVECTOR3(x, front, 2200), D3DXVECTOR3(60, 60, 60));
    }
    pair("window9", "window_off9", D3DXVECTOR3(-900, front, 1000), D3DXVECTOR3(250, 20, 350));
    pair("window12", "window_off12", D3DXVECTOR3(900, front, 1000), D3DXVECTOR3(250, 20, 350));
    pair("forta11", "forta_off11", D3DXVECTOR3(-1700, 0, 3300), D3DXVECTOR3(200, 200, 300));
    pair("forta12", "forta_off12", D3DXVECTOR3(1700, 0, 3300), D3DXVECTOR3(200, 200, 300));
    pair("top13", "top_off13", D3DXVECTOR3(0, 0, 9200), D3DXVECTOR3(300, 300, 200));
    const std::vector<std::string> lit = {"visible = 0", "shadow = 0"};
    const int far = kFarSceneryType;
    const std::string sections = Section("mansion", "strong.tga", far) + Section("tower", "strong.tga", far) +
                                 Section("light", "glow.tga", far, lit) + Section("window", "glow.tga", far, lit) +
                                 Section("forta", "glow.tga", far, lit) + Section("top", "glow.tga", far, lit) +
                                 Section("light_off", "door.tga", far) + Section("window_off", "door.tga", far) +
                                 Section("forta_off", "block.tga", far) + Section("top_off", "block.tga", far);
    files.push_back(Mesh("mansion.msh", house));
    files.push_back(Text("mansion.rdf", Description("mansion.msh", sections)));
}

// The ground of the path view: the level gives it its own quad and
// material, so any flat node does.
void AddLand(std::vector<ModelFile>& files) {
    files.push_back(Mesh("land.msh", BevelledSolid("land", D3DXVECTOR3(0, 0, -0.05f), D3DXVECTOR3(1, 1, 0.05f), 0.01f)));
    files.push_back(
        Text("land.rdf", Description("land.msh", Section("land", "ground.tga", 0, {"shadow = 0", "collision = 0"}))));
}

// What a model that cannot be found looks like: a loud checkered cube.
void AddPlaceholder(std::vector<ModelFile>& files) {
    files.push_back(Mesh("wrong.msh", BevelledSolid("wrong", D3DXVECTOR3(), D3DXVECTOR3(0.5f, 0.5f, 0.5f), 0.05f)));
    files.push_back(Text("wrong.rdf", Description("wrong.msh", Section("wrong", "error.tga", kPuzzleType))));
}

}  // namespace

std::vector<ModelFile> GameModels() {
    std::vector<ModelFile> files;
    AddBlock(files);
    AddTiles(files);
    AddBoards(files);
    AddArrows(files);
    AddSky(files);
    AddScenery(files);
    AddMansion(files);
    AddLand(files);
    AddPlaceholder(files);
    return files;
}

}  // namespace meshwriter

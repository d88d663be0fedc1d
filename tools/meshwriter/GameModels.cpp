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

// One section of node keys: an effect (the plain one unless named), a
// texture and a layer type, then any further "key = value" lines.
std::string Section(const std::string& node, const std::string& texture, int type,
                    const std::vector<std::string>& keys = {}, const std::string& effect = "simple.fx") {
    std::string text = "[" + node + "]\r\neffectfile = " + effect + "\r\ntexturefile1 = " + texture +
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

// The block, and its shadow: the same mesh darkening what it is flattened
// onto, drawn after the tiles and the arrows it falls across.
void AddBlock(std::vector<ModelFile>& files) {
    files.push_back(Mesh("cuboid_small1.msh", BevelledSolid("block", D3DXVECTOR3(), D3DXVECTOR3(1, 1, 1), 0.12f)));
    files.push_back(Text("cuboid_small1.rdf", Description("cuboid_small1.msh", Section("block", "block.tga", kPuzzleType))));
    files.push_back(Text("blockshadow.rdf",
                         Description("cuboid_small1.msh", Section("block", "block.tga", kPuzzleType + 2,
                                                                  {"shadow = 0", "collision = 0"}, "shad2.fx"))));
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
    std::string sections = Section("arrows", "arrow.tga", kPuzzleType + 1, {"shadow = 0"});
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

// The sky round the path view, travelling with its eye: a dome of the sky
// texture, within the reach of the second view that draws it.
void AddSky(std::vector<ModelFile>& files) {
    constexpr float kRadius = 1500.0f;
    files.push_back(Mesh("skybox.msh",
                         PlainNode{"sky", ShapeBuilder().Dome(kRadius, 400.0f, 8, 32, 0.75f, 2.0f).Get(), {}, {}}));
    const std::string sky = Section("sky", "skybox.tga", kFarSceneryType, {"shadow = 0", "collision = 0"}, "unlit.fx");
    files.push_back(Text("skybox.rdf", Description("skybox.msh", sky)));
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

// Positions and sizes in world units about the mansion's middle at ground
// level, as the mansion's file holds them: a hundred times larger.
constexpr float kMansionScale = 100.0f;

struct MansionUnits {
    D3DXVECTOR3 base{-7.56f, -126.81f, 0.0f};

    D3DXVECTOR3 At(float x, float y, float z) const { return (base + D3DXVECTOR3(x, y, z)) * kMansionScale; }
    D3DXVECTOR3 Size(float x, float y, float z) const { return D3DXVECTOR3(x, y, z) * kMansionScale; }
};

// The grounds: a lawn out to the horizon, the gravel avenue that the path
// flies along from far off to the forecourt, and a row of trees either
// side of it.
void AddGrounds(PlainNode& house, const MansionUnits& units) {
    constexpr float kLawn = 8.0f * kMansionScale;
    ShapeBuilder lawn;
    lawn.RepeatEvery(kLawn).BevelledBox(units.At(0, -250, -0.5f), units.Size(1000, 1000, 0.5f), 0);
    house.children.push_back(PlainNode{"ground", lawn.Get(), {}, {}});

    ShapeBuilder avenue;
    avenue.RepeatEvery(kLawn)
        .BevelledBox(units.At(0, -292, 0.06f), units.Size(4, 270, 0.06f), 0)
        .BevelledBox(units.At(0, -26, 0.06f), units.Size(40, 6, 0.06f), 0);
    house.children.push_back(PlainNode{"avenue", avenue.Get(), {}, {}});

    ShapeBuilder crowns;
    ShapeBuilder trunks;
    for (const float side : {-1.0f, 1.0f}) {
        for (float y = -540.0f; y < -50.0f; y += 28.0f) {
            trunks.BevelledBox(units.At(side * 14, y, 2), units.Size(0.5f, 0.5f, 2), 10);
            crowns.Cone(units.At(side * 14, y, 3), 3.5f * kMansionScale, 10 * kMansionScale, 7, 2);
        }
    }
    house.children.push_back(PlainNode{"trees", crowns.Get(), {}, {}});
    house.children.push_back(PlainNode{"trunks", trunks.Get(), {}, {}});
}

// The mansion of the path view and its grounds, written a hundred times
// their size (the level scales them down). The house stands where the path
// circles, facing down the avenue that the path flies along: a main block
// with a wing at each end and a tower over the door, under slate roofs.
// Its lamps come in pairs: a lit window shown as the player gets further,
// and the dark window it replaces.
void AddMansion(std::vector<ModelFile>& files) {
    const MansionUnits units;
    constexpr float kStone = 8.0f * kMansionScale;

    ShapeBuilder walls;
    walls.RepeatEvery(kStone);
    walls.BevelledBox(units.At(0, 0, 11), units.Size(36, 12, 11), 30);
    for (const float side : {-1.0f, 1.0f}) {
        walls.BevelledBox(units.At(side * 46, -3, 8), units.Size(10, 15, 8), 30);
        for (const float x : {20.0f, 28.0f}) {
            walls.BevelledBox(units.At(side * x, x > 24 ? -4.0f : 5.0f, 28), units.Size(1.2f, 1.2f, 4), 10);
        }
        walls.BevelledBox(units.At(side * 4, -22, 3.5f), units.Size(0.6f, 0.6f, 3.5f), 8);
    }
    walls.BevelledBox(units.At(0, -1, 0.4f), units.Size(58, 19, 0.4f), 10);
    PlainNode house{"mansion", walls.Get(), {Box{units.At(0, 0, 11), units.Size(36, 12, 11)}}, {}};

    ShapeBuilder tower;
    tower.RepeatEvery(kStone).BevelledBox(units.At(0, -13, 17), units.Size(6, 6, 17), 30);
    house.children.push_back(Solid("tower", tower, units.At(0, -13, 17), units.Size(6, 6, 17)));

    ShapeBuilder roofs;
    roofs.Gable(units.At(0, 0, 22), units.Size(37.5f, 13.5f, 0), 10 * kMansionScale, true, 6)
        .Gable(units.At(-46, -3, 16), units.Size(11.5f, 16.5f, 0), 7 * kMansionScale, false, 4)
        .Gable(units.At(46, -3, 16), units.Size(11.5f, 16.5f, 0), 7 * kMansionScale, false, 4)
        .Gable(units.At(0, -22, 7), units.Size(5.5f, 3, 0), 2.5f * kMansionScale, false, 1)
        .Cone(units.At(0, -13, 34), 9 * kMansionScale, 13 * kMansionScale, 8, 3);
    house.children.push_back(PlainNode{"roof", roofs.Get(), {}, {}});

    ShapeBuilder door;
    door.BevelledBox(units.At(0, -19.2f, 3), units.Size(2, 0.3f, 3), 10);
    house.children.push_back(PlainNode{"door", door.Get(), {}, {}});

    const auto pair = [&](const std::string& lit, const std::string& dark, const D3DXVECTOR3& where,
                          const D3DXVECTOR3& half) {
        house.children.push_back(BevelledSolid(lit, where + units.Size(0, -0.1f, 0), half * 1.1f, 5));
        house.children.push_back(BevelledSolid(dark, where, half, 5));
    };
    // Every window is a lamp. The main block's two floors from left to
    // right as the avenue sees the house (+x on the left), a room above and
    // one below for each level of the first eight; then the wings, their
    // gables and the tower.
    const D3DXVECTOR3 pane = units.Size(1.6f, 0.15f, 2.2f);
    const float main[] = {32, 25, 18, 11, -11, -18, -25, -32};
    for (int n = 1; n <= 8; ++n) {
        pair("light" + std::to_string(n), "light_off" + std::to_string(n), units.At(main[n - 1], -12.1f, 15), pane);
        pair("hall" + std::to_string(n), "hall_off" + std::to_string(n), units.At(main[n - 1], -12.1f, 5.5f), pane);
    }
    const float wings[] = {41, 51, -41, -51};
    for (int n = 1; n <= 4; ++n) {
        pair("wing" + std::to_string(n), "wing_off" + std::to_string(n), units.At(wings[n - 1], -18.1f, 5.5f), pane);
    }
    pair("light9", "light_off9", units.At(46, -18.1f, 11), pane);
    pair("light10", "light_off10", units.At(-46, -18.1f, 11), pane);
    pair("window9", "window_off9", units.At(46, -18.1f, 5.5f), units.Size(3, 0.15f, 2.6f));
    pair("window12", "window_off12", units.At(-46, -18.1f, 5.5f), units.Size(3, 0.15f, 2.6f));
    pair("forta11", "forta_off11", units.At(46, -19.4f, 18.5f), units.Size(1.2f, 0.15f, 1.2f));
    pair("forta12", "forta_off12", units.At(-46, -19.4f, 18.5f), units.Size(1.2f, 0.15f, 1.2f));
    pair("top13", "top_off13", units.At(0, -19.1f, 28), units.Size(2, 0.15f, 2.5f));

    AddGrounds(house, units);

    const std::vector<std::string> lamp = {"visible = 0", "shadow = 0"};
    const int far = kFarSceneryType;
    const auto scenery = [far](const std::string& node, const std::string& texture) {
        return Section(node, texture, far, {}, "scenery.fx");
    };
    const std::string sections =
        scenery("mansion", "wall.tga") + scenery("tower", "wall.tga") + scenery("roof", "roof.tga") +
        scenery("door", "block.tga") + scenery("ground", "ground.tga") +
        scenery("avenue", "gravel.tga") + scenery("trees", "leaves.tga") + scenery("trunks", "block.tga") +
        Section("light", "windowlit.tga", far, lamp, "unlit.fx") +
        Section("window", "windowlit.tga", far, lamp, "unlit.fx") +
        Section("forta", "windowlit.tga", far, lamp, "unlit.fx") +
        Section("top", "windowlit.tga", far, lamp, "unlit.fx") +
        Section("hall", "windowlit.tga", far, lamp, "unlit.fx") +
        Section("wing", "windowlit.tga", far, lamp, "unlit.fx") + scenery("light_off", "window.tga") +
        scenery("window_off", "window.tga") + scenery("forta_off", "window.tga") + scenery("top_off", "window.tga") +
        scenery("hall_off", "window.tga") + scenery("wing_off", "window.tga");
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

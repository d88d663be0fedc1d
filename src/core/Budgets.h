#pragma once

#include <cstddef>
#include <cstdint>

// The bounds that keep a small or hostile data file, or a busy level, from
// costing minutes or gigabytes: what one file may hold, what one load may
// make, what may live at once and what one pass may carry out. Each name
// says its unit.

// Files read whole: a larger one is damaged and refused unread.
inline constexpr uint64_t kMostConfigFileBytes = 1 << 20;
inline constexpr size_t kMostConfigLineChars = 1023;
inline constexpr uint64_t kMostActionsFileBytes = 1 << 20;
inline constexpr uint64_t kMostStringsFileBytes = 4 << 20;
inline constexpr uint64_t kMostLevelFileBytes = 16 << 20;
// As large as a level file, which holds the same records and more.
inline constexpr uint64_t kMostSplineFileBytes = kMostLevelFileBytes;
inline constexpr uint64_t kMostSaveSlotBytes = 1 << 20;
// Damaged files (saves, settings, bindings) kept aside beside one file;
// past that, it is not written over.
inline constexpr int kMostKeptDamagedFiles = 100;
inline constexpr uint64_t kMostSoundListFileBytes = 1 << 20;
// An internet shortcut is a few lines; only this much of one is read.
inline constexpr uint64_t kMostShortcutFileBytes = 64 << 10;
// A sound buffer holds at most 0x0FFFFFFF bytes of samples; a wave larger
// than that and room for its chunks is damaged.
inline constexpr uint64_t kMostWaveFileBytes = uint64_t{0x0FFFFFFF} + (1 << 20);
// The lock file's record and a process's line in the system's process
// table are a line each; no more of either is read.
inline constexpr size_t kMostProcessLineBytes = 4096;
// Takes of the game folder's lock, each undone by a copy that removed the
// lock file as it ended.
inline constexpr int kMostFolderLockTries = 8;
// The log; past this it is set aside as the old log and a new one begins.
inline constexpr uint64_t kMostLogFileBytes = 4u << 20;
// One message of the log; a longer one is cut to it with a mark. Lines
// that sum many things up (the collector's) are made to fit whole.
inline constexpr size_t kMostLogLineBytes = 768;
// The classes the collector's line names of what one collection freed, the
// largest first; the rest it sums up, so the line stays short however many
// classes go (each of a model's objects carries its own name in its class).
inline constexpr size_t kMostClassesPerCollectorLine = 8;
// A path in an archive's directory: no real path is longer, and a hostile
// directory builds no longer keys.
inline constexpr size_t kMostArchivePathChars = 512;

// The largest texture side the renderer makes and the device takes; a
// larger picture is refused before any allocation.
inline constexpr uint32_t kMostTextureSidePixels = 8192;
// The largest picture file a texture is made from: a picture of the
// largest side in the deepest pixels a decoder reads (16-bit RGBA, 8 bytes),
// and room for headers. A cube file holds six faces of 32-bit pixels with
// their mip chains. A larger file is damaged.
inline constexpr uint64_t kPictureHeaderRoomBytes = 16 << 20;
// A picture's size alone is read from its first bytes, and from twice as
// many each time its header runs on past them, up to the room headers have.
inline constexpr uint32_t kPictureHeadBytes = 64 << 10;
inline constexpr uint64_t kMostPictureFileBytes =
    uint64_t{kMostTextureSidePixels} * kMostTextureSidePixels * 8 + kPictureHeaderRoomBytes;
inline constexpr uint64_t kMostCubeFileBytes =
    uint64_t{kMostTextureSidePixels} * kMostTextureSidePixels * 4 * 6 * 4 / 3 + kPictureHeaderRoomBytes;
// A picture's header promising more pixels than its file can hold is
// damaged. Deflate packs no more than 1032 bytes into one, whatever a PNG's
// filters or interlacing. JPEG's coded data spends at least a bit on every
// 8 x 8 block, so a byte holds 512 pixels of a grey picture at most, fewer
// in colour; twice that leaves room.
inline constexpr uint64_t kMostPngPixelBytesPerFileByte = 1032;
inline constexpr uint64_t kMostJpegPixelsPerFileByte = 1024;
// A device buffer keeps a copy in memory; a size beyond this is a mistake,
// not a mesh.
inline constexpr uint32_t kMostDeviceBufferBytes = 256u << 20;
// Quads one batch of interface windows or of a text's glyphs draws: indices
// are 16-bit and a quad takes four vertices.
inline constexpr size_t kMostQuadsPerBatch = 65536 / 4;

// How deep any nesting a file gives may go: a description's elements, a
// mesh file's nodes, levels of detail within levels of detail, a model's
// parts (lights and sprites under the parts they name), the brackets of an
// effect's programs. Every walk over such nesting, ours or a library's,
// takes a call or more a level, so a file nesting deeper is refused before
// it is walked. The game's own models and descriptions nest a few levels.
inline constexpr int32_t kMostNestingLevels = 64;

// A description is a small file of settings; one larger than this never
// reaches the XML parser, which would take time in proportion.
inline constexpr uint64_t kMostDescriptionBytes = 64 << 10;

// What one model makes with its levels of detail: models, its own
// included.
inline constexpr int32_t kMostModelsPerLoad = 256;

// Cells of a texture atlas, and frames of a particle's flip-book: more than
// any texture could show, refused rather than letting a typo allocate the
// tables of billions.
inline constexpr int64_t kMostAtlasCells = 65536;
inline constexpr int32_t kMostAtlasFrames = 65536;

// Three 16-bit indexed vertices per path node must fit one index range.
inline constexpr int32_t kMostPathNodes = 65535 / 3;

// The sky dome's segments (its vertices and indices must fit the sky's
// fixed buffers), its bodies, and the puffs of one cloud file and of one
// layer however often its clouds are named (a load's puffs are below). The
// game's clouds have a handful each.
inline constexpr int32_t kMostSkySegments = 200;
inline constexpr int32_t kMostSkyBodies = 16;
inline constexpr int32_t kMostPuffsPerCloud = 65536;
inline constexpr size_t kMostPuffsPerLayer = 65536;
// The sky's fixed buffers, made once, which the largest dome fills.
inline constexpr size_t kMostSkyVertices = 20000;
inline constexpr size_t kMostSkyIndices = 60000;
static_assert(size_t{kMostSkySegments / 4 + 1} * (kMostSkySegments + 1) <= kMostSkyVertices);
static_assert(size_t{kMostSkySegments / 4} * kMostSkySegments * 6 <= kMostSkyIndices);
// Draws of a new weather state before the active one is simply kept on.
inline constexpr int32_t kMostWeatherDraws = 1000;

// Named paths a level file adds beyond its route.
inline constexpr int32_t kMostExtraPathsPerLevel = 20;
// Levels of the collision quad tree, whatever the setting asks: 4^8 leaves.
inline constexpr int32_t kMostQuadTreeLevels = 8;
// States the level solver visits before it gives up.
inline constexpr size_t kMostSolverStates = 500000;

// A video's sound track in 16-bit samples (64 MiB, six minutes of 44.1 kHz
// stereo); a longer one is refused and the video plays without sound.
inline constexpr size_t kMostVideoSoundSamples = size_t{32} << 20;
// A video picture's side: its texture, the next power of two above, is then
// as large as the renderer makes.
inline constexpr int kMostVideoSidePixels = 4096;

// Particles alive at once: twenty launches of a full burst. Counts multiply
// (debris fanning out into bursts, bursts fired every pass, particles that
// live a day), so a spawn past it is refused.
inline constexpr int32_t kMostLiveParticles = 200000;
// Objects the live shots carry at once: a shot counts itself and its parts
// (sprites, gibs, model parts), so some eight thousand bare shots, or a
// thousand explosions of five sprites.
inline constexpr int32_t kMostLiveShotObjects = 8192;
// Particles one launch of a shot spawns: a burst the particle manager still
// draws in one piece.
inline constexpr int32_t kMostParticlesPerShot = 10000;
// Sprites of one explosion or plasma shot; a table line asking more is
// taken for a broken one, as is a flip-book of more than kMostAtlasFrames.
inline constexpr double kMostSpritesPerShot = 1024.0;

// The change of speed (world units a second) the pushes of one physics
// step may give one body, blasts, shots, script impulses and the step's
// forces together: a single blast gives at most half of it and a script's
// throw some two thirds, while at 150 steps a second it carries a body less
// than a unit a step, so a body pushed at the ground meets it rather than
// passing through.
inline constexpr double kMostPushPerStepUnitsPerSecond = 100.0;
// The most change of speed one blast gives a body, however large its push
// factor and size: it throws a car hard but keeps it in the level.
inline constexpr double kMostBlastPushUnitsPerSecond = kMostPushPerStepUnitsPerSecond / 2;
// The change of spin (radians a second) the pushes and turns of one physics
// step may give one body: a script's throw that flips a car (some 12)
// passes whole, while a body spun at it turns an eighth of a radian a step,
// far inside the quarter turn a step past which its contacts no longer hold.
inline constexpr double kMostTurnPerStepRadiansPerSecond = 20.0;
// How far from a body's position a push may act: every point of the
// largest body a mesh file gives lies within it, and a push at a point
// farther off is refused.
inline constexpr double kMostPushArmUnits = 100.0;
// The fastest a body spins (radians a second), whatever turns it step after
// step: at it a body turns a quarter radian a step, inside the quarter turn
// a step past which its contacts no longer hold, and a car tumbling off a
// blast (some 10) is never held back.
inline constexpr double kMostSpinRadiansPerSecond = 2 * kMostTurnPerStepRadiansPerSecond;

// A body this far below the ground's underside, or this far past the
// ground's edge, has left the world: a car is put back on its route and
// anything else removed. A car with its middle just past the edge still has
// wheels on the ground.
inline constexpr float kOutOfWorldDepthUnits = 1.0f;
inline constexpr float kOutOfWorldEdgeUnits = 10.0f;
// The world's top lies this far above its ground: a body higher has left
// the world as one past its edge has, and a script's place higher is
// lowered to it. The strongest blast throws a car some 40 units high.
inline constexpr float kWorldTopUnits = 500.0f;
// A log line that could come every pass (bodies leaving the world, a
// refused push) opens an episode that lasts while more of its kind follow
// within this many seconds of the last; the episode keeps that one line.
inline constexpr double kLogEpisodeQuietSeconds = 1.0;
// A level's car placed on another is moved to the nearest clear spot at
// most this many car spacings away: room for some forty thousand cars.
inline constexpr int64_t kMostSpawnSpreadSpacings = 100;

// A fire and the fires its launch makes in turn (a bonus's appear effect, an
// explosion's debris): nested this deep, and this many launches in all.
inline constexpr int32_t kMostFireDepth = 16;
inline constexpr int32_t kMostLaunchesPerFire = 1024;
// A pass far longer than an emitter's interval (the process stopped for
// days) spawns no more than a second's worth of one emitter at the shortest
// interval; a system of more emitters emits that much less often.
inline constexpr size_t kMostSpawnsPerPass = 1000;
// A pass far longer than an animation's keys takes no more steps than this
// and drops the time beyond.
inline constexpr int32_t kMostAnimationStepsPerPass = 256;
// A pass far longer than this (a stall, a breakpoint) steps the physics
// through this much time only.
inline constexpr float kMostPhysicsSecondsPerPass = 0.05f;
// Dust puffs the cars raise in one pass together.
inline constexpr uint32_t kMostDustPuffsPerPass = 20;

// Writing a file: leftovers of earlier processes with the same id that one
// save steps past, and symbolic links followed to the file they name.
inline constexpr int kMostTemporaryNameAttempts = 100;
inline constexpr int kMostLinkHops = 40;

// The memory the engine may hold alive at once, its heap and its large
// buffers together (texture texels have a ceiling of their own): what a
// file builds past it is refused. The game's own data holds a small part.
inline constexpr uint64_t kMostLiveBytes = uint64_t{512} << 20;
// Texels of the textures alive at once, every level and face: one picture
// of the largest side, 8192 x 8192, with its chain (some 89 million) and the
// game's own textures, but not two such. The driver keeps four bytes of
// each, and a picture is decoded whole before its levels reach the driver,
// so with the ceiling full the process stays under a gigabyte.
inline constexpr uint64_t kMostLiveTexels = uint64_t{112} << 20;

// What one load of game data does that the memory it holds does not bound
// (the live ceiling above bounds that): a level's from InitLevel to its
// end, or a loader's own where no level loads (the fonts, the particle
// definitions, a script's model). Counted where each is done, and each kind
// past its budget refused with one log line a load. The game's own levels
// do a small part of each.
// Bytes read from disk: the time reading takes, and what is read to be
// refused.
inline constexpr uint64_t kMostFileBytesPerLoad = uint64_t{256} << 20;
// Models built, and the bytes of descriptions and mesh files they are
// built from, a file counted again for each model built from it: the time
// building takes, which a model named thousands of times spends again for
// each however little it keeps.
inline constexpr uint64_t kMostModelsPerLevelLoad = 8192;
inline constexpr uint64_t kMostModelFileBytesPerLoad = 16 << 20;

// The fresh heap a GL device's start lays in huge pages: the game's start
// and the software driver's work for it (texture storage, compiled
// programs) fill some 45 MB of it. Past it the heap grows in small pages.
inline constexpr size_t kHugePageHeapBytes = size_t{48} << 20;

// GL programs the effects' passes hand the driver, alive at once in the
// process; a software driver spends some milliseconds and a third of a
// megabyte on each, and the game's effects link a few dozen in all.
inline constexpr uint32_t kMostLiveDriverPrograms = 1024;
// What one program of an effect's pass may hold before the driver sees it:
// drivers compile recursively, a call or more for each operand of an
// expression and each level of its brackets. A statement is what ends at
// ";", "{" or "}"; its tokens are names, numbers and operators. The game's
// longest statement has 33 tokens, its longest program 15 statements and
// its brackets nest 5 deep; brackets count against kMostNestingLevels.
inline constexpr uint32_t kMostProgramStatementTokens = 1024;
inline constexpr uint32_t kMostProgramStatements = 4096;

// Charges of its super weapon a car carries: the shop sells no more and a
// bonus adds none.
inline constexpr int32_t kMostSuperWeaponCharges = 3;

// The pictures of the game's screens: one atlas that every menu and the
// play screen cut their quads from, and the backdrop behind the menus.
#pragma once

#include "Textures.h"

// ui.tga, 512 x 512, regions in texels (x, y, width, height):
//   button normal, over, down   (0, 0, 256, 64), (0, 64, ...), (0, 128, ...)
//   panel                       (256, 0, 128, 128)
//   cursor, tip at top left     (384, 0, 32, 32)
//   medals gold, silver, bronze (416, 0, 32, 32), (448, 0, ...), (480, 0, ...)
//   no medal, lock              (416, 32, 32, 32), (480, 32, 32, 32)
//   pip lit, pip dark           (448, 32, 16, 32), (464, 32, 16, 32)
//   small button n, over, down  (256, 128, 64, 64), (320, 128, ...), (384, 128, ...)
//   divider                     (0, 192, 512, 16)
//   display strip               (0, 208, 256, 64)
//   card normal, over, down     (0, 272, 128, 96), (128, 272, ...), (256, 272, ...)
Image InterfaceAtlas();

// backdrop.tga, 1024 x 512: a dusk sky over a tiled floor running to the
// horizon.
Image Backdrop();

#pragma once
#include <string>

#include "engine/image/Image.h"
#include "platform/window/WindowCursor.h"

// The pictures the window's own cursors are made of: image resources of the
// game's data (what a Windows program carries as cursor resources), each
// with the pixel that points.
struct sCursorPicture {
    std::string image; // the image resource's name
    int hotX = 0;
    int hotY = 0;
};

// Decodes the image resource of that name (any texture file type that
// decodes to A8R8G8B8 pixels) without making a texture of it. False, with a
// log line, when there is no such resource, it does not decode or it is
// larger than a cursor may be.
bool ReadCursorImage(const std::string& imageName, cImage& out);

// A colour cursor of the window from the picture; null (logged) when its
// image cannot be read.
WindowCursorHandle LoadPictureCursor(const sCursorPicture& picture);

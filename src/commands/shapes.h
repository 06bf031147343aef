// The drawing commands: pixels, lines, rectangles, bars; circles, ovals, arcs and pie
// slices; polygons, polylines and flood fill; Bezier curves; graphics text and the font
// style. Each is dual-mode: in playback mode it reads its parameters from the command
// buffer and draws with the attributes on the device; in capture mode it is the drawing
// tool of its letter (the font style "Y" follows the emit-if-changed rule of the state
// commands).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics_device.h"

namespace qm {

struct Context;

void PixelCommand(Context& ctx);          // "X"
void LineCommand(Context& ctx);           // "L"
void RectangleCommand(Context& ctx);      // "R"
void BarCommand(Context& ctx);            // "B"
void CircleCommand(Context& ctx);         // "C"
void OvalArcCommand(Context& ctx);        // "O"
void FilledOvalCommand(Context& ctx);     // "o"
void ArcCommand(Context& ctx);            // "A"
void EllipseArcCommand(Context& ctx);     // "V"
void PieSliceCommand(Context& ctx);       // "I"
void OvalPieSliceCommand(Context& ctx);   // "i"
void PolygonCommand(Context& ctx);        // "P"
void FilledPolygonCommand(Context& ctx);  // "p"
void PolylineCommand(Context& ctx);       // "l"
void FloodFillCommand(Context& ctx);      // "F"
void BezierCommand(Context& ctx);         // "Z"
void TextCommand(Context& ctx);           // "T"
void TextXYCommand(Context& ctx);         // "@"
void FontStyleCommand(Context& ctx);      // "Y"

// The points of a cubic Bezier curve through p[0]..p[3] with count segments (0 means
// 100), drawn with Line; with joint re-plots every joint is toggled an odd number of
// times, so that an XOR preview shows them.
void DrawBezier(Context& ctx, const PointType (&p)[4], int count, bool jointReplots);

// The handles of the curve tools: square-ish boxes about a control point, their size
// scaled by the chord the curve spans (from a to b), drawn in XOR with the device as it
// is. WithinHandle says whether (x, y) lies in the handle, bounds included.
double HandleScale(PointType a, PointType b);
void DrawHandle(GraphicsDevice& g, PointType p, double scale);
bool WithinHandle(PointType p, double scale, int x, int y);

// Reads the text of "@" and "T" from the command buffer after their numeric parameters:
// a backslash makes the next byte literal; at most 255 bytes are kept (the rest of the
// command is still consumed). A backslash as the very last byte has nothing to escape
// and adds nothing to the text.
std::string ReadCommandText(Context& ctx);

}  // namespace qm

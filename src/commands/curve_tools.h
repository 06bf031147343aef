// The curve tools: the capture gestures of the circle, oval, arc and pie slice commands
// and of the Bezier curve, with the outlines they show while the user drags. Rubber
// outlines are made of Line calls only, so that XOR takes them away exactly: the
// library's own curves ignore the write mode.
#pragma once

#include <cstdint>

#include "platform/graphics_device.h"

namespace qm {

struct Context;

// The y radius of a circle's outline of radius r, from the screen's aspect ratio (held
// a hair below 0.775, so that r = 40 gives 30 and r = 10 gives 7).
int CircleYRadius(int r);

// The radius of a circle through a point dx, dy away from its centre, with y counted
// in the screen's aspect ratio: Round(Sqrt(dx x dx + 1.664932362 x dy x dy)).
uint16_t AspectRadius(uint32_t dx, uint32_t dy);

// An ellipse outline about (cx, cy) made of short lines, every joint plotted so that it
// shows in XOR; drawn twice with the same arguments it leaves the page as it was.
void RubberEllipse(Context& ctx, int cx, int cy, int xr, int yr);

// The angle in degrees (0 to 360, counter-clockwise from 3 o'clock) of the pointer
// (px, py) about (cx, cy) on the ellipse of radii xr, yr; draws the radius line from the
// centre to that ellipse point.
int PickAngle(Context& ctx, int cx, int cy, int px, int py, int xr, int yr);

// The segment count of the curve tool for control points p: a tenth of the chord's
// length plus the distance between the inner points, 5 to 500.
int segmentCount(const PointType (&p)[4]);

// The circle, oval, arc and pie slice tools: the size dragged from the centre with the
// button held, then, for arcs and pie slices, the start and end angles pointed at and
// clicked. Each records its command (a filled circle records "o").
enum class CurveTool { Circle, FilledCircle, Oval, FilledOval, Arc, PieSlice, OvalArc, OvalPieSlice };
void CaptureCurve(Context& ctx, CurveTool tool);

// The filled circle tool: a circle's gesture, recorded as a filled oval with the
// circle's two radii.
void FilledCircleTool(Context& ctx);

// The curve tool: the chord dragged as a line, then the four control points shaped by
// their handles until the right button goes down; records "Z".
void CaptureBezier(Context& ctx);

}  // namespace qm

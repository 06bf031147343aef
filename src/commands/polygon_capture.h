// The drawing tools built of vertex lists, and the flood fill, as the capture side of the
// commands "P", "l", "p" and "F": the user clicks the vertices one after another (the
// right button adds the last one), rubber edges follow the pointer in XOR, and the
// finished shape is drawn with the attributes in effect and recorded.
#pragma once

namespace qm {

struct Context;

enum class VertexTool {
    Polygon,        // "P": a closed outline
    Polyline,       // "l": connected lines, no closing edge
    FilledPolygon,  // "p"
    ShapedObject,   // "p" as well, whose edges may be bent into curves (space bar or middle button)
};

// The maximum number of vertices a tool takes; the vertex that reaches it ends the shape.
constexpr int kMaxCapturedVertices = 500;
// A curve segment starts only from a vertex numbered below this, so that its points
// (at most 21) still fit below the limit.
constexpr int kLastCurveVertex = 475;
constexpr int kMaxCurveSteps = 20;

// Runs the state commands of the tool, captures the vertices from the pointer and
// records the shape. The open command holds "!|" on entry.
void CaptureVertices(Context& ctx, VertexTool tool);

// The flood fill tool: fills from the pointer up to the chosen drawing colour.
void CaptureFloodFill(Context& ctx);

}  // namespace qm

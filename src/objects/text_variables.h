// Text variables: tokens such as "$DATE$" inside a text, replaced by a value when the
// text is drawn, or performing an action (a sound, a screen reset) and disappearing. And
// the host commands of a scene: the query "1" ESC and the define "1D".
#pragma once

#include <string>

namespace qm {

struct Context;

// Rewrites the text with its variables expanded, from the left, one per pass (at most
// 255 characters).
void ExpandTextVariables(Context& ctx, std::string& text);
// Replaces the first text variable and performs its action; false when there was none.
bool ExpandOneVariable(Context& ctx, std::string& text);

void QueryCommand(Context& ctx);   // "1" ESC
void DefineCommand(Context& ctx);  // "1D"

}  // namespace qm

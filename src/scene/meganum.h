// MegaNums: RIPscrip's base-36 parameters ("0"-"9", "A"-"Z"), two digits (0 to 1295) or
// four (16-bit), and the readers and writers that take them from and add them to the
// command buffer. A command's last parameter may be written with one digit when it is at
// most 35 and compactParams is on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scene/scene.h"

namespace qm {

// Digit value of a byte: 0-9 and A-Z; any other byte (lower case included) is 0.
int MegaDigitValue(uint8_t c);
bool IsMegaDigit(uint8_t c);

// Two digits of v; a value above 1295 keeps only its last two base-36 digits.
std::string EncodeMega2(unsigned v);
std::string EncodeMega4(uint16_t v);
uint16_t DecodeMega2(std::string_view digits);
uint16_t DecodeMega4(std::string_view digits);  // modulo 65536

uint16_t ReadMega2(CommandBuffer& buffer);
uint16_t ReadMega4(CommandBuffer& buffer);

void AppendMega2(CommandBuffer& buffer, unsigned v);
void AppendMega4(CommandBuffer& buffer, uint16_t v);
void AppendLastMega(CommandBuffer& buffer, unsigned v, bool compactParams);

// Rewrites the final parameter of the current command (full length n) into the form
// compactParams asks for, after dropping trailing spaces; commits when it changed it.
void NormaliseLastParam(Scene& scene, uint32_t fullLength, bool compactParams);

}  // namespace qm

// Reading netsh's text by whole lines: a label counts only where it begins a
// line (after the indent), and a value is the rest of its own line, so no
// network name can stand for a label or for a part of another name.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The line's label: from the first non-blank character up to the blanks
// before its colon ("SSID", "Estado", "Perfil de Todos os Usu\xE1rios").
// Empty when the line has no colon.
std::string_view LineLabel(std::string_view line);
// What follows the line's first colon and the one blank after it.
std::string_view LineValue(std::string_view line);

// Whether "netsh wlan show interfaces" shows the network called name (its own
// name, no line end) as the connected one: a line labelled "SSID" whose value
// is the whole name. An empty name (a hidden network) is never shown so.
bool ShowsConnected(std::string_view interfacesText, std::string_view name);
// The values of its lines labelled "SSID" (netsh prints one for a connected
// interface).
std::vector<std::string_view> SsidValues(std::string_view interfacesText);
// Whether it has a line labelled "SSID" whose value is exactly name, the
// empty name too: netsh prints that line only for a connected interface.
bool ShowsSsid(std::string_view interfacesText, std::string_view name);
// Whether "netsh wlan show profiles" lists a profile called exactly name.
bool ProfileListed(std::string_view profilesText, std::string_view name);

// What of a netsh answer is printed and said: the whole answer when it has
// at most 3 lines (blank ones aside) and 300 characters; else as much of its
// first 3 lines as fits, then "..." and a line end. No answer, however long,
// is read for hours.
constexpr size_t kAnswerLines = 3;
constexpr size_t kAnswerCharacters = 300;
std::string AnswerStart(std::string_view answer);

// A network's name as it is shown, said and known by its profile: every
// control byte (0x01 to 0x1F, 0x7F) a '?', so that none moves the cursor,
// is read aloud differently in one place than in another, or makes the
// profile's XML invalid.
std::string PrintableName(std::string_view name);

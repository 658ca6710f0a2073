/*
 * Builds the table of bad position, symbol and comment options, and the exact text that a program
 * must print for each. A row holds only what is common to the programs: the options, and the
 * reason without a program's name around it. A test takes the rows from the table, runs its
 * program with a row's options, and passes the same row to refusalLine for the text to expect.
 * Nothing is kept between calls.
 */
#include "testing/position_refusals.h"

namespace dstar {

// Builds a new vector at each call, so a caller may change its copy. The reasons are compared as
// text, so a change to a sender's wording must be made here too.
std::vector<PositionRefusal> positionRefusals()
{
    // One character over the limit of 43, and short enough for the refusal to quote it whole; the
    // row of 20000 is quoted only to its first 64 characters, then "...".
    const std::string comment44(44, 'c');
    // Reasons show unprintable characters escaped: a tab as \x09, and the two UTF-8 bytes C3 A9 as
    // the one character \xE9. The last five rows leave the reason empty, for options that are
    // repeated or lack -position; an empty value, as in "-position=", still has a reason of its
    // own.
    return {
        {"latitude above 90", {"-position", "90.0001,0"}, "latitude \"90.0001\" is outside -90 to 90"},
        {"latitude below -90", {"-position", "-91,0"}, "latitude \"-91\" is outside -90 to 90"},
        {"longitude above 180", {"-position", "0,180.5"}, "longitude \"180.5\" is outside -180 to 180"},
        {"longitude below -180", {"-position", "0,-181"}, "longitude \"-181\" is outside -180 to 180"},
        {"latitude not a number",
         {"-position", "north,0"},
         "latitude \"north\" is not a decimal number of degrees"},
        {"longitude with an exponent",
         {"-position", "0,1e2"},
         "longitude \"1e2\" is not a decimal number of degrees"},
        {"latitude with a plus",
         {"-position", "+51.5,0"},
         "latitude \"+51.5\" is not a decimal number of degrees"},
        {"empty longitude", {"-position", "51.5,"}, "longitude \"\" is not a decimal number of degrees"},
        {"no comma", {"-position", "51.5"}, "position \"51.5\" is not LAT,LON"},
        {"three parts", {"-position", "51,0,0"}, "position \"51,0,0\" is not LAT,LON"},
        {"a comment of 20000 characters, cut in the refusal",
         {"-position", "0,0", "-comment", std::string(20000, 'c')},
         "comment \"" + std::string(64, 'c') + "\"... (20000 characters) is longer than 43 characters"},
        {"empty position", {"-position", ""}, "position \"\" is not LAT,LON"},
        {"symbol of one character",
         {"-position", "0,0", "-symbol", "D"},
         "symbol \"D\" is not two printable characters"},
        {"symbol of three characters",
         {"-position", "0,0", "-symbol", "D&x"},
         "symbol \"D&x\" is not two printable characters"},
        {"symbol with a space last",
         {"-position", "0,0", "-symbol", "D "},
         "symbol \"D \" is not two printable characters"},
        {"symbol with a space first",
         {"-position", "0,0", "-symbol", " &"},
         "symbol \" &\" is not two printable characters"},
        {"symbol outside ASCII",
         {"-position", "0,0", "-symbol", "D\xC3\xA9"},
         "symbol \"D\\xE9\" is not two printable characters"},
        {"comment of 44 characters, before the position",
         {"-comment", comment44, "-position", "0,0"},
         "comment \"" + comment44 + "\" is longer than 43 characters"},
        {"comment with a tab",
         {"-position", "0,0", "-comment", "a\tb"},
         "comment \"a\\x09b\" is not printable ASCII"},
        {"comment outside ASCII",
         {"-position", "0,0", "-comment", "caf\xC3\xA9"},
         "comment \"caf\\xE9\" is not printable ASCII"},
        {"a bad position after an equals sign",
         {"-position=0,200"},
         "longitude \"200\" is outside -180 to 180"},
        {"a bad symbol joined to its name",
         {"-position", "0,0", "-symbolD"},
         "symbol \"D\" is not two printable characters"},
        {"an empty position after an equals sign", {"-position="}, "position \"\" is not LAT,LON"},
        {"-symbol without -position", {"-symbol", "D&"}, ""},
        {"-comment without -position", {"-comment", "hello"}, ""},
        {"-position given twice", {"-position", "0,0", "-position", "1,1"}, ""},
        {"-symbol given twice", {"-position", "0,0", "-symbol", "D&", "-symbol", "/-"}, ""},
        {"-comment given twice", {"-position", "0,0", "-comment", "a", "-comment", "b"}, ""},
    };
}

// An empty reason selects usageLine, returned unchanged, so it must already hold its own line end.
std::string refusalLine(const std::string& program, const PositionRefusal& row, const std::string& usageLine)
{
    // For the row "no comma" and a program named PROGRAM this gives: PROGRAM: position "51.5" is
    // not LAT,LON, exiting, and a newline.
    return row.reason.empty() ? usageLine : program + ": " + row.reason + ", exiting\n";
}

} // namespace dstar

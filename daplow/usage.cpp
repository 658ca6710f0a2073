/*
 * Defines the two fixed texts about daplow's command line, one for a refused call and one for
 * --help, as constant arrays with no code around them. The include is needed for more than the
 * names: a const array at namespace scope has internal linkage unless an earlier extern
 * declaration, here the header's, gives it external linkage.
 */
#include "daplow/usage.h"

namespace dstar {

// One line without a line feed at its end, unlike the help below.
const char DAPLOW_USAGE[] = "invalid command line usage: daplow <repeater> <file1> <file2> ...";

// Adjacent literals are joined into one string, so each line needs its own line feed and the
// columns are aligned by hand. The limits in it (14400, 20 and 43 characters, port 40000, 20 ms)
// are plain text: a change of such a limit in the code has to be made here as well.
const char DAPLOW_HELP[] =
    "Usage: daplow [-say <text> [-language <code>]] [-o <file>] [-text <text>]\n"
    "              [-position <lat,lon> [-symbol <ts>] [-comment <text>]]\n"
    "              <repeater> <file1> [<file2> ...]\n"
    "       daplow -say <text> [options] <repeater> [<file1> ...]\n"
    "\n"
    "Plays DVTOOL voice recordings and audio files (WAV, FLAC, Ogg: any that\n"
    "libsndfile reads, encoded into D-STAR voice) to a repeater of the D-STAR\n"
    "gateway on this host, over UDP to 127.0.0.1 port 40000: in the order given,\n"
    "as one stream of one frame every 20 ms.\n"
    "\n"
    "  -say <text>       speak this text first, before any file (the files may\n"
    "                    then be none): callsigns letter by letter, 19:59 as a\n"
    "                    time, 439.975 digit by digit; at most 14400 characters\n"
    "  -language <code>  the language of -say: en (the default, flite), de, fr,\n"
    "                    nl, it, es or ja (espeak-ng)\n"
    "  -o <file>         write the stream to this file as a DVTOOL recording, as\n"
    "                    fast as it is made, in place of sending it\n"
    "  -text <text>      lay this text message over the recorded slow data, filled\n"
    "                    with spaces or cut to 20 characters, as skerrin sends it\n"
    "  -position <lat,lon>\n"
    "                    the station's position in decimal degrees, north and east\n"
    "                    positive (51.5074,-0.1278), sent as a D-PRS report that\n"
    "                    radios and APRS maps show, in turns with the text\n"
    "  -symbol <ts>      its APRS symbol, table then code (default D&)\n"
    "  -comment <text>   its comment, printable ASCII, at most 43 characters\n"
    "  <repeater>        the repeater's callsign, with _ for a space (N0CALL_B)\n"
    "  <file1> ...       DVTOOL recordings or audio files, told apart by what they\n"
    "                    hold; every argument after the repeater names a file,\n"
    "                    also one that begins with -\n"
    "  -h, --help        show this help and exit\n"
    "  --version         show the program's version and exit\n"
    "\n"
    "Each option at most once, before the repeater. The exit status is 0 when every\n"
    "text and file was played and every datagram sent (with -o: the recording written).\n"
    "More in daplow(1).\n";

} // namespace dstar

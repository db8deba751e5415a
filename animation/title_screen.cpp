// The help screen: the name, the key list and the prompt, then a wait for Enter.
#include "animation.h"
#include "display.h"
#include "input.h"

namespace {

// Every description starts in column 21.
constexpr const char* kTitleTexts[] = {
    "\n                                  KAVORT\n\n\n\n\n",
    "             i      changes maximum increment 7,15,31,63,127,7 and so on\n",
    "            0-9     changes lenghth of tail 10-99\n",
    "             h      toggles horizontal symmetry\n",
    "             v      toggles vertical symmetry\n",
    "             c      changes current color to a random color\n",
    "           <esc>    exits the program immediately\n",
    "          <space>   returns to this title screen\n\n\n\n",
    "                        hit enter to start / restart\n",
};

}  // namespace

void show_title_screen() {
    clear_screen();
    for (const char* text : kTitleTexts) print_text(text);
    read_char();
    clear_screen();
}

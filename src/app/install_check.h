// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A test-only hook for checking an installed copy of the program without a
// person at the keyboard. Nothing happens unless the environment variable
// QUILLABY_TEST_WEIGH_IN is set (the install test sets it; owners never do).

class MainWindow;

namespace install_check {

inline constexpr char WEIGH_IN_VARIABLE[] = "QUILLABY_TEST_WEIGH_IN";

// When QUILLABY_TEST_WEIGH_IN holds a weight in kg, queues this once the
// event loop runs: message boxes are recorded instead of shown, the weight
// is entered on the Weight page and its "Add weigh-in" button pressed, the
// data folder is printed on standard output, and the event loop ends with 0
// when the page said the weigh-in was recorded (1 otherwise, 2 for a weight
// that isn't a number). Returns false when the variable is not set.
bool start(MainWindow& window);

} // namespace install_check

// A short pause of the program itself (not a wait for input).
#pragma once

namespace dbfpeek::platform {

// Sleeps for `milliseconds`, going on after a signal until the time is up.
void pause_ms(int milliseconds);

}  // namespace dbfpeek::platform

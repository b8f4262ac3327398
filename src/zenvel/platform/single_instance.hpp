#pragma once
// One copy of the program per signed-in user: a second copy would take the
// next free port, and phones would not know which copy a QR code belongs to.

namespace zenvel {

// Takes this user's single-instance guard for the life of the process; true
// when another copy already holds it. The guard is never given back: the
// system releases it when the process ends, however it ends.
bool already_running();

}  // namespace zenvel

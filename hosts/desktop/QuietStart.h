// Keeping the start-up of a window run down to our own lines: the sound and display libraries
// print their own diagnostics on machines without a sound card or a login session (nine
// "ALSA lib ..." lines, "XDG_RUNTIME_DIR is invalid or not set"), before the one clear line the
// program prints itself ("no audio device ...", "no display to open a window on ...").
#pragma once

namespace mivo {

// Routes ALSA's library messages to nowhere (when ALSA is installed at all). The failure itself
// still reaches us through SDL's error, which the audio engine reports in one line.
void silenceAlsaMessages();

// When no Wayland compositor can be reached (no runtime folder, no socket named by the
// environment) and SDL_VIDEODRIVER is not set, has SDL try its other video drivers only, so the
// Wayland client library is never asked to connect and complain.
void skipUnreachableWayland();

}  // namespace mivo

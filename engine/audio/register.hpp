#pragma once

namespace eng {

// Makes the audio classes known to content (AudioSource, AudioListener) and lets Asset<AudioClip> fields
// name WAV files ({"asset": "sounds/shot.wav"}: the header is read once per run, and the content check
// reads every .wav). Idempotent.
void registerAudioTypes();

}  // namespace eng

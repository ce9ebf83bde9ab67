#!/usr/bin/env bash
# The sample battle heard through --audio-log: shots, blasts, both sides' call-outs and the player's orders,
# frame by frame, and the same end state as a run without the log (sound never changes the battle).
set -u
sim="$1"
out=$("$sim" --audio-log) || { echo "the run failed"; exit 1; }
fail=0
for clip in rifle_shot mg_shot rifle_bolt grenade_blast us_im_hit ger_im_hit us_grenade_throw ger_grenade_throw death_sound \
    us_order_take_cover us_order_attack; do
  grep -q "^sound frame [0-9]*: \"$clip\" at (" <<<"$out" || { echo "no \"$clip\" in the log"; fail=1; }
done
frames=$(grep -o '^sound frame [0-9]*' <<<"$out" | awk '{print $3}')
sort -n -c <<<"$frames" 2>/dev/null || { echo "sounds are not in frame order"; fail=1; }
grep -q '^state hash: 649831856f130ca2$' <<<"$out" || { echo "the state hash moved"; fail=1; }
plain=$("$sim" | grep -c '^sound')
[ "$plain" = 0 ] || { echo "sounds printed without --audio-log"; fail=1; }
exit $fail

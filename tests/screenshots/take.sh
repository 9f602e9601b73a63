#!/bin/bash
# Takes a screenshot of every screen of the game, as a player sees them, from 4:3 to 21:9
# (1440x1080, 1920x1200, 1920x1080, 2400x1080, 2560x1080) in Russian and English: the menu with
# each shop page (holding a seven-digit balance), a purchase each shop refuses, chooser step and
# settings page and the advert, the match HUD in each mode, the demonstration's caption, the
# match's settings pages, the interstitial, victory and defeat, and the fight of the last wave
# (arrows towards the gunmen and bosses out of sight, the flash of the first hits, the glow on the
# side a shot came from; seed 7 lands them at those moments).
# At 1920x1080 and 2400x1080 the HUD is taken in every mode on every map; the other sizes take
# each mode once, on a map of its own, since the maps change the world and not the interface.
# Usage: take.sh GAME_BINARY OUT_DIR; the pictures land in OUT_DIR/<size>/<language>/.
# Every run must end cleanly and every picture must be written; look at them afterwards.
set -u
game=$(realpath "$1")
out=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
runs="$out/runs"

# Sets up one headless run in its own folder: the window size, the scene, and the script with the
# profile lines in front of it.
plan() {
    local dir=$1 size=$2 scene=$3 script=$4
    shift 4
    mkdir -p "$dir"
    echo "$size $scene" > "$dir/args"
    { for pref in "$@"; do echo "{\"t\":0,\"pref\":\"${pref%=*}\",\"int\":${pref#*=}}"; done; cat "$here/$script"; } > "$dir/script.jsonl"
}

every_map="1920x1080 2400x1080"
for size in 1440x1080 1920x1200 1920x1080 2400x1080 2560x1080; do
    for language in 0 1; do
        name=$([ $language = 0 ] && echo ru || echo en)
        base="$runs/$size/$name"
        plan "$base/menu" $size 0 menu.jsonl Language=$language Coins=9999999
        plan "$base/menu_refused" $size 0 menu_refused.jsonl Language=$language Coins=5 Character=2
        for map in 0 1 2; do
            for mode in 0 1 2; do
                [[ " $every_map " == *" $size "* ]] || [ $map = $mode ] || continue
                plan "$base/hud_map${map}_mode${mode}" $size 1 match.jsonl Language=$language Map=$map Mode=$mode
            done
        done
        plan "$base/match_end" $size 1 match_end.jsonl Language=$language Mode=1
        # The caption as the idle menu's demonstration shows it (a headless run plays none).
        plan "$base/demo" $size 1 demo.jsonl Language=$language
        plan "$base/defeat" $size 1 defeat.jsonl Language=$language
        plan "$base/fight" $size 1 fight.jsonl Language=$language Mode=0 Map=0
    done
done

run() {
    local dir=$1
    read -r size scene < "$dir/args"
    (cd "$dir" && "$game" --headless --window "$size" --seed 7 --scene "$scene" --profile "$dir/profile.txt" \
        --script "$dir/script.jsonl" > "$dir/output.jsonl" 2> "$dir/log.txt") ||
        { echo "failed: $dir"; grep error "$dir/output.jsonl"; tail -3 "$dir/log.txt"; return 1; }
}
export -f run
export game
failed=0
find "$runs" -name args -printf '%h\n' | sort | xargs -P "$(nproc)" -I{} bash -c 'run "$1"' _ {} || failed=1

# The pictures of each size and language in one folder, named after the screen.
for dir in "$runs"/*/*/*/; do
    rel=${dir#"$runs"/}
    target="$out/$(dirname "$rel")"
    mkdir -p "$target"
    for png in "$dir"*.png; do
        [ -e "$png" ] || continue
        case "$(basename "$dir")" in
            hud_*) mv "$png" "$target/$(basename "$dir").png" ;;
            *) mv "$png" "$target/" ;;
        esac
    done
done
for folder in "$out"/*x*/*/; do
    size=$(basename "$(dirname "$folder")")
    expected=$([[ " $every_map " == *" $size "* ]] && echo 34 || echo 28)
    n=$(find "$folder" -maxdepth 1 -name '*.png' | wc -l)
    if [ "$n" != $expected ]; then echo "$folder: $n pictures, expected $expected"; failed=1; fi
done
[ $failed = 0 ] && rm -rf "$runs"
exit $failed

#!/usr/bin/env bash
# Writes the seeds of the progress_block and research_list targets: progress
# blocks item by item, and the game's research, awards and location XML.
#   fuzz/progress/make_progress_seeds.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
block=$root/fuzz/corpus/progress_block
xml=$root/fuzz/corpus/research_list
mkdir -p "$block" "$xml"

u32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
byte() { printf "$(printf '\\x%02x' "$1")"; }
narrow() { u32 ${#1}; printf '%s' "$1"; }
f32() { printf "$1"; } # the four bytes of a float, as escapes

zero='\x00\x00\x00\x00'
# A new player: male, logo 0, three research states.
{
    f32 $zero; f32 $zero; u32 0; u32 0; u32 0; u32 0; byte 0; u32 0; f32 $zero; byte 1; u32 0
    u32 0; u32 0; u32 0; u32 0; u32 0; u32 0; u32 0; u32 0
    u32 3; narrow dop; u32 0; narrow lift; u32 0; narrow spa; u32 -1
    u32 0; u32 0; u32 0; u32 0
} >"$block/new_player.bin"
# Every item set; the research-state map repeats a key.
{
    f32 '\x00\x00\x48\x41'; f32 '\x00\x00\x40\x40'; u32 7; u32 1500
    u32 2; narrow location1; u32 4; u32 33; narrow location2; u32 1; u32 8
    u32 1; narrow route_1; byte 1
    byte 1; narrow route_2; f32 '\x00\x00\x80\x40'; byte 0; u32 5
    u32 1; narrow snow
    u32 1; narrow build; narrow "Build two"; byte 0; u32 1; u32 2; u32 0; narrow hotel
    u32 1; narrow quest_intro; narrow 2
    u32 1; narrow quest_intro
    u32 1; narrow guide; u32 2; narrow quest_intro; narrow quest_extra
    u32 1; narrow guide
    u32 90
    u32 1; narrow quest_intro; narrow start
    u32 3; narrow dop; u32 1; narrow lift; u32 -1; narrow dop; u32 2
    u32 1
    u32 1; narrow hotel_button; u32 3
    u32 2
    u32 10; for id in 1 2 3 4 5 6 7 8 9 10; do u32 $id; done
} >"$block/every_item.bin"

for f in upgrade_buttons spec_buildings awards_balance levels_desc; do
    cp "$root/data/config/$f.xml" "$xml/$f.xml"
done
cp "$root/data/locations/location2.xml" "$xml/location2.xml"
cat >"$xml/building_config.xml" <<'XML'
<config>
	<building name="hotel_button_0"/>
	<researches>
		<research building="hotel_button_0#1" money_time="10"/>
		<research building="hotel_button_1#2" money_time="30" building_0="route_1"/>
		<research building="dop_1" money_time="40"/>
		<research building="tour_big_2" money_time="45"/>
		<research building="route_1" money_time="5"/>
	</researches>
</config>
XML

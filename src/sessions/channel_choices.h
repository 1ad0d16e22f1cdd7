// The channel choices of the history window, and the colour each channel's
// text has in the game's chat log as the game sets it out of the box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lines/channels.h"

namespace tellwick {

struct ChannelChoice {
  std::u16string label;  // as the window lists it
  std::string key;       // what the settings file keeps: the channel words a reading's --channel takes
  bool all = false;
  ChannelSet channels;
};

// "すべて", the groups (会話, パーティ, フリーカンパニー, リンクシェル, Tell,
// バトル, システム, エモート, NPCの会話, アイテム獲得, クラフター・ギャザラー,
// お知らせ), then every channel a player meets, by its Japanese label.
const std::vector<ChannelChoice>& channel_choices();

// The index of the choice with `key`; 0 (all) for a key that names none.
std::size_t channel_choice_of_key(const std::string& key);

// The channel as the window's column shows it: "パーティ", "Tell（受信）",
// "その他 (0x3F)" for a channel without a label.
std::u16string_view channel_label(int channel);

// Several choices at once, as the game's log tabs combine channels: the
// choice a key of channel words stands for, labelled by the groups it holds
// whole and then its other channels ("パーティ + フリーカンパニー + Tell").
// False for a key that is empty or names something that is no channel.
bool combined_choice(const std::string& key, ChannelChoice& choice);

// The key of the choices at `chosen` (indices into channel_choices()) taken together.
std::string combined_key(const std::vector<std::size_t>& chosen);

// 0xRRGGBB.
std::uint32_t default_channel_colour(int channel);

}  // namespace tellwick

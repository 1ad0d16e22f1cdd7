#include "sessions/channel_choices.h"

#include <string_view>

#include "lines/history_filter.h"

namespace tellwick {
namespace {

struct Group {
  const char16_t* label;
  const char* words;
};

// The groups name channels as a reading's --channel does, so that the key
// kept for a choice means the same to both.
constexpr Group kGroups[] = {
    {u"会話", "chat"},
    {u"パーティ", "Party,CrossParty,Alliance"},
    {u"フリーカンパニー", "FreeCompany"},
    {u"リンクシェル",
     "Ls1,Ls2,Ls3,Ls4,Ls5,Ls6,Ls7,Ls8,CrossLinkShell1,CrossLinkShell2,CrossLinkShell3,CrossLinkShell4,"
     "CrossLinkShell5,CrossLinkShell6,CrossLinkShell7,CrossLinkShell8"},
    {u"Tell", "TellOutgoing,TellIncoming"},
    {u"バトル", "battle"},
    {u"システム", "Debug,Urgent,Notice,Echo,SystemMessage,GatheringSystemMessage,ErrorMessage,RetainerSale"},
    {u"エモート", "StandardEmote,CustomEmote"},
    {u"NPCの会話", "NPCDialogue,NPCDialogueAnnouncements"},
    {u"アイテム獲得", "0x3E"},
    {u"クラフター・ギャザラー", "0x40,0x41,0x42,GatheringSystemMessage"},
    {u"お知らせ", "0x45,0x46,0x48,RetainerSale"},
};

// Each channel a player meets, as a Japanese player knows it. Channels the
// game's plugin framework names without a use seen in the chat log stay out.
struct Label {
  int channel;
  const char16_t* label;
};
// clang-format off
constexpr Label kLabels[] = {
    {0x01, u"デバッグ"},             {0x02, u"緊急のお知らせ"},       {0x03, u"運営からのお知らせ"},
    {0x0A, u"Say"},                  {0x0B, u"Shout"},                {0x0C, u"Tell（送信）"},
    {0x0D, u"Tell（受信）"},         {0x0E, u"パーティ"},             {0x0F, u"アライアンス"},
    {0x10, u"リンクシェル1"},        {0x11, u"リンクシェル2"},        {0x12, u"リンクシェル3"},
    {0x13, u"リンクシェル4"},        {0x14, u"リンクシェル5"},        {0x15, u"リンクシェル6"},
    {0x16, u"リンクシェル7"},        {0x17, u"リンクシェル8"},        {0x18, u"フリーカンパニー"},
    {0x1B, u"ビギナー"},             {0x1C, u"カスタムエモート"},     {0x1D, u"エモート"},
    {0x1E, u"Yell"},                 {0x20, u"クロスパーティ"},       {0x24, u"PvPチーム"},
    {0x25, u"CWリンクシェル1"},      {0x29, u"バトル（ダメージ）"},   {0x2A, u"バトル（ミス）"},
    {0x2B, u"バトル（アクション）"}, {0x2C, u"バトル（アイテム）"},   {0x2D, u"バトル（回復）"},
    {0x2E, u"バトル（強化効果）"},   {0x2F, u"バトル（弱体効果）"},   {0x30, u"バトル（強化効果の終了）"},
    {0x31, u"バトル（弱体効果の終了）"}, {0x38, u"エコー"},           {0x39, u"システムメッセージ"},
    {0x3A, u"バトル（戦闘不能など）"}, {0x3B, u"ギャザラーのシステムメッセージ"}, {0x3C, u"エラーメッセージ"},
    {0x3D, u"NPCの会話"},            {0x3E, u"アイテム獲得"},         {0x40, u"ギャザラー（採集）"},
    {0x41, u"ギャザラー（獲得）"},   {0x42, u"クラフター（製作）"},   {0x44, u"NPCの会話（アナウンス）"},
    {0x45, u"フリーカンパニーのお知らせ"}, {0x46, u"ログイン・ログアウト"}, {0x47, u"リテイナーの販売"},
    {0x48, u"パーティ募集"},
    {0x65, u"CWリンクシェル2"},      {0x66, u"CWリンクシェル3"},      {0x67, u"CWリンクシェル4"},
    {0x68, u"CWリンクシェル5"},      {0x69, u"CWリンクシェル6"},      {0x6A, u"CWリンクシェル7"},
    {0x6B, u"CWリンクシェル8"},
};
// clang-format on

// "その他 (0x3F)" for a channel no label names.
struct OtherLabels {
  std::u16string text[kChannelCount];
};

const OtherLabels& other_labels() {
  static const OtherLabels labels = [] {
    OtherLabels made;
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    for (int c = 0; c < kChannelCount; ++c) {
      std::u16string& text = made.text[c];
      text = u"その他 (0x";
      text.push_back(kDigits[c >> 4]);
      text.push_back(kDigits[c & 0xF]);
      text.push_back(u')');
    }
    for (const Label& l : kLabels) made.text[l.channel] = l.label;
    return made;
  }();
  return labels;
}

std::string channel_key(int channel) {
  const std::string_view name = printed_channel_name(channel);
  return std::string(name);  // a name, or "0x3E" where there is none: a reading takes both
}

std::vector<ChannelChoice> make_choices() {
  std::vector<ChannelChoice> choices;
  ChannelChoice all;
  all.label = u"すべて";
  all.all = true;
  choices.push_back(all);
  for (const Group& g : kGroups) {
    ChannelChoice choice;
    choice.label = g.label;
    choice.key = g.words;
    HistoryFilter filter;
    std::string unknown;
    add_channel_filter(choice.key, filter, unknown);
    choice.channels = filter.channels;
    choices.push_back(choice);
  }
  const std::size_t groups = choices.size();
  for (const Label& l : kLabels) {
    ChannelChoice choice;
    choice.label = l.label;
    choice.key = channel_key(l.channel);
    choice.channels.set(static_cast<std::size_t>(l.channel));
    // A channel that a group of its name holds with others is told from
    // that group ("パーティのみ"); one that is the whole group is the group.
    bool whole_group = false;
    for (std::size_t g = 1; g < groups; ++g) {
      if (choices[g].label != choice.label) continue;
      whole_group = choices[g].channels == choice.channels;
      choice.label += u"のみ";
    }
    if (!whole_group) choices.push_back(choice);
  }
  return choices;
}

// The chat log's colours as a new character has them.
struct Colour {
  int channel;
  std::uint32_t rgb;
};
constexpr std::uint32_t kOtherColour = 0xDCDCDC;
constexpr std::uint32_t kLinkshellColour = 0xD4FF7D;
constexpr std::uint32_t kBattleColour = 0xB4B4B4;
// clang-format off
constexpr Colour kColours[] = {
    {0x0A, 0xF7F7F7},  // Say
    {0x0B, 0xFFA666},  // Shout
    {0x0C, 0xFFB8DE},  // TellOutgoing
    {0x0D, 0xFFB8DE},  // TellIncoming
    {0x0E, 0x66E5FF},  // Party
    {0x0F, 0xFF7F00},  // Alliance
    {0x18, 0xABDB8C},  // FreeCompany
    {0x1B, 0xD4FF7D},  // NoviceNetwork
    {0x1C, 0xBAFFF0},  // CustomEmote
    {0x1D, 0xBAFFF0},  // StandardEmote
    {0x1E, 0xFFFF00},  // Yell
    {0x20, 0x66E5FF},  // CrossParty
    {0x24, 0xABDBE5},  // PvPTeam
    {0x38, 0xCCCCCC},  // Echo
    {0x39, 0xCCCCCC},  // SystemMessage
    {0x3A, 0xFF4A4A},  // SystemError
    {0x3B, 0xCCCCCC},  // GatheringSystemMessage
    {0x3C, 0xFF4A4A},  // ErrorMessage
    {0x3D, 0xABD647},  // NPCDialogue
    {0x44, 0xABD647},  // NPCDialogueAnnouncements
    {0x47, 0xCCCCCC},  // RetainerSale
};
// clang-format on

}  // namespace

const std::vector<ChannelChoice>& channel_choices() {
  static const std::vector<ChannelChoice> choices = make_choices();
  return choices;
}

std::size_t channel_choice_of_key(const std::string& key) {
  const std::vector<ChannelChoice>& choices = channel_choices();
  for (std::size_t i = 1; i < choices.size(); ++i) {
    if (choices[i].key == key) return i;
  }
  return 0;
}

std::u16string_view channel_label(int channel) { return other_labels().text[channel & 0x7F]; }

bool combined_choice(const std::string& key, ChannelChoice& choice) {
  HistoryFilter filter;
  std::string unknown;
  if (key.empty() || !add_channel_filter(key, filter, unknown)) return false;
  choice = ChannelChoice{};
  choice.key = key;
  choice.channels = filter.channels;
  // Named by the groups it holds whole, then by its other channels one by one.
  ChannelSet named;
  const std::vector<ChannelChoice>& choices = channel_choices();
  for (std::size_t i = 1; i < choices.size(); ++i) {
    const ChannelSet& group = choices[i].channels;
    if ((group & choice.channels) != group || (group & ~named).none()) continue;
    if (!choice.label.empty()) choice.label += u" + ";
    choice.label += choices[i].label;
    named |= group;
  }
  for (int c = 0; c < kChannelCount; ++c) {
    if (!choice.channels.test(static_cast<std::size_t>(c)) || named.test(static_cast<std::size_t>(c))) continue;
    if (!choice.label.empty()) choice.label += u" + ";
    choice.label += channel_label(c);
  }
  return true;
}

std::string combined_key(const std::vector<std::size_t>& chosen) {
  std::string key;
  const std::vector<ChannelChoice>& choices = channel_choices();
  for (const std::size_t i : chosen) {
    if (i == 0 || i >= choices.size()) continue;
    if (!key.empty()) key += ',';
    key += choices[i].key;
  }
  return key;
}

std::uint32_t default_channel_colour(int channel) {
  channel &= 0x7F;
  for (const Colour& c : kColours) {
    if (c.channel == channel) return c.rgb;
  }
  if ((channel >= 0x10 && channel <= 0x17) || channel == 0x25 || (channel >= 0x65 && channel <= 0x6B)) {
    return kLinkshellColour;
  }
  if (channel >= 0x29 && channel <= 0x31) return kBattleColour;
  return kOtherColour;
}

}  // namespace tellwick

#include "framework/Scripts/Managers/DataManager.h"

#include <array>
#include <cstdint>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/platform/resources.h"

namespace Tandrel {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Looked up on each call, so a change of world also changes the folder used.
engine::DataFolder& Folder() { return engine::World::Current().dataFolder(); }

// ---- UTF-8 and UTF-16 ----

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // Above 0xFFFF a code point takes a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
    // upper bits 0x3D and lower ten bits 0x200 give D83D DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Decodes one code point at `at`; none for a malformed sequence (overlong, surrogate, beyond U+10FFFF).
std::optional<char32_t> DecodeUtf8(std::string_view bytes, size_t& at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // `at` must lie inside the text. Each way out moves it on by at least one byte, which is what
  // ends the loop in Utf8ToUtf16.
  unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  int length = 0;
  char32_t cp = 0;
  // The smallest code point that needs the sequence's length; anything below it is overlong, as C0
  // 80, which would decode to 0.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++at;
    return std::nullopt;
  }
  size_t i = at + 1;
  for (; i < at + static_cast<size_t>(length); ++i) {
    if (i >= bytes.size() || (byte(i) & 0xC0) != 0x80) {
      // Stops on the offending byte instead of skipping it, so that it is read again as a lead: E2
      // 41 becomes U+FFFD followed by "A".
      at = i;
      return std::nullopt;
    }
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // A complete sequence with a forbidden value is passed over whole, so ED A0 80 (the surrogate
  // D800) yields one U+FFFD, not three.
  at = i;
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

// Malformed bytes become U+FFFD when `strict` is clear, and fail the whole text when it is set.
std::optional<std::u16string> Utf8ToUtf16(std::string_view bytes, bool strict) {
  std::u16string out;
  // Enough for any input: no sequence gives more units than it has bytes, and four bytes give two.
  out.reserve(bytes.size());
  size_t at = 0;
  while (at < bytes.size()) {
    std::optional<char32_t> cp = DecodeUtf8(bytes, at);
    if (!cp && strict) return std::nullopt;
    AppendUtf16(out, cp.value_or(kReplacement));
  }
  return out;
}

// Expects a code point up to U+10FFFF that is no surrogate; Utf16ToUtf8 sorts those out first.
// U+20AC, for example, becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// A lone surrogate becomes U+FFFD when `strict` is clear, and fails the whole text when it is set.
std::optional<std::string> Utf16ToUtf8(const std::u16string& units, bool strict) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // Joins both halves and steps over the second: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // U+1F600.
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      if (strict) return std::nullopt;
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

// ---- Base64 (RFC 4648, padded) ----

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Through unsigned char first: where char is signed, the byte 0xE9 would otherwise widen to
  // 0xFFFFFFE9 and spoil the neighbouring symbols.
  auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t n = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out.push_back(kAlphabet[n >> 18]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(kAlphabet[(n >> 6) & 63]);
    out.push_back(kAlphabet[n & 63]);
  }
  if (size_t rest = bytes.size() - i; rest > 0) {
    // One or two bytes are left, and the missing ones count as zero bits: "M" gives "TQ==" and
    // "Ma" gives "TWE=".
    uint32_t n = at(i) << 16 | (rest == 2 ? at(i + 1) << 8 : 0);
    out.push_back(kAlphabet[n >> 18]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

// Blanks and line breaks are skipped; anything else outside the alphabet, or bad padding, fails.
std::optional<std::string> DecodeBase64(std::string_view text) {
  // Symbol values by byte, built on the first call; -1 marks bytes outside the alphabet.
  static const std::array<int8_t, 256> values = [] {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    for (int k = 0; k < 64; ++k) table[static_cast<unsigned char>(kAlphabet[k])] = static_cast<int8_t>(k);
    return table;
  }();
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  int filled = 0;
  int padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      // Padding only completes a group of two or three symbols.
      if (filled + padding < 2) return std::nullopt;
      // Symbols and padding together may fill one group at most: after "TQ==" a further "=" would
      // make five. After a full group `filled` is back at 0, so padding there has already failed
      // above.
      if (++padding + filled > 4) return std::nullopt;
      continue;
    }
    int8_t v = values[static_cast<unsigned char>(c)];
    // Nothing but blanks and padding may follow a "=", so two padded texts joined together are
    // refused.
    if (v < 0 || padding > 0) return std::nullopt;
    group = group << 6 | static_cast<uint32_t>(v);
    if (++filled == 4) {
      out.push_back(static_cast<char>(group >> 16));
      out.push_back(static_cast<char>((group >> 8) & 0xFF));
      out.push_back(static_cast<char>(group & 0xFF));
      group = 0;
      filled = 0;
    }
  }
  if (padding > 0) {
    if (filled + padding != 4) return std::nullopt;
    // Two symbols hold 12 bits, of which the top 8 are the byte: "TQ" is 0x4D0, shifted by 4 it is
    // 0x4D, "M". Three hold 18 bits and give two bytes. The spare low bits are dropped unchecked.
    if (filled == 2) {
      out.push_back(static_cast<char>(group >> 4));
    } else {
      out.push_back(static_cast<char>(group >> 10));
      out.push_back(static_cast<char>((group >> 2) & 0xFF));
    }
  } else if (filled != 0) {
    return std::nullopt;
  }
  return out;
}

// Adds up the password's UTF-16 units and keeps the low 16 bits: "AB" gives 65 + 66 = 131.
char16_t ShiftOf(std::string_view password) {
  uint32_t sum = 0;
  std::u16string units = Utf8ToUtf16(password, false).value_or(std::u16string());
  for (char16_t unit : units) sum += unit;
  return static_cast<char16_t>(sum);
}

}  // namespace

// Each UTF-16 unit is moved up by the password's shift, wrapping at 65536. With "AB" (131), "H"
// goes from 0x48 to 0xCB, in UTF-8 C3 8B, and comes out as "w4s=".
std::string DataManager::Scramble(std::string_view text, std::string_view password) {
  char16_t shift = ShiftOf(password);
  std::u16string units = Utf8ToUtf16(text, false).value_or(std::u16string());
  for (char16_t& unit : units) unit = static_cast<char16_t>(unit + shift);
  return EncodeBase64(Utf16ToUtf8(units, false).value_or(std::string()));
}

// Strict at each step: bad Base64, malformed UTF-8 or a lone surrogate after shifting back gives
// none. A result does not prove the password right, since another shift can also give well-formed
// text.
std::optional<std::string> DataManager::Unscramble(std::string_view text, std::string_view password) {
  std::optional<std::string> bytes = DecodeBase64(text);
  if (!bytes) return std::nullopt;
  std::optional<std::u16string> units = Utf8ToUtf16(*bytes, true);
  if (!units) return std::nullopt;
  char16_t shift = ShiftOf(password);
  for (char16_t& unit : *units) unit = static_cast<char16_t>(unit - shift);
  return Utf16ToUtf8(*units, true);
}

// The extension is added in either case, so callers pass names without it.
std::string DataManager::FileNameOf(std::string_view fileName, std::string_view typeName) {
  return std::string(fileName.empty() ? typeName : fileName) + kExtension;
}

void DataManager::SetDataPath(const std::string& fileName) {
  const std::string& root = Folder().Root().native();
  // The root is compared as well as the name, because the same name means another path once the
  // world's folder differs. An empty `dataPath`, left by a name PathOf gave no path for, is tried
  // again each time.
  if (!dataPath.empty() && fileName == dataPathName_ && root == dataPathRoot_) return;
  std::optional<std::filesystem::path> path = Folder().PathOf(fileName);
  dataPath = path ? path->string() : std::string();
  dataPathName_ = fileName;
  dataPathRoot_ = root;
}

bool DataManager::Exists(const std::string& fileName) const { return Folder().Exists(fileName); }

DataManager::Content DataManager::ReadFolder(std::string_view fileName, std::string_view typeName, bool decrypt) {
  Content content;
  content.fileName = FileNameOf(fileName, typeName);
  content.source = Quote(content.fileName);
  SetDataPath(content.fileName);
  // Set in steps: Missing until the file is found, then Read, which the failures below replace. A
  // missing file is not logged as an error.
  lastReadStatus = ReadStatus::Missing;
  if (!Exists(content.fileName)) return content;
  lastReadStatus = ReadStatus::Read;
  // The size is checked before loading, so a file beyond the limit is never read into memory.
  if (std::optional<std::uintmax_t> bytes = Folder().SizeOf(content.fileName); bytes && *bytes > Folder().SizeLimit()) {
    content.tooBig = true;
    ReadFailed(content, std::to_string(*bytes) + " bytes, beyond the limit of " + std::to_string(Folder().SizeLimit()));
    return content;
  }
  std::optional<std::string> text = Folder().ReadFile(content.fileName);
  if (!text) {
    content.failed = true;
    // Set directly, without ReadFailed, so no copy is attempted of a file that could not be read.
    lastReadStatus = ReadStatus::DamagedNoCopy;
    engine::LogError("DataManager: cannot read " + content.source + " from the data folder");
    return content;
  }
  content.text = std::move(*text);
  if (decrypt && !content.text.empty()) UnscrambleContent(content);
  return content;
}

// The path carries no extension. `fileName` stays unset in the result, which keeps ReadFailed from
// looking for a folder file; a resource that is not found gives empty text and no log entry.
DataManager::Content DataManager::ReadResources(std::string_view fileName, std::string_view typeName, bool decrypt) {
  std::string path(fileName.empty() ? typeName : fileName);
  Content content;
  content.source = "the resource " + Quote(path);
  if (const engine::TextAsset* asset = engine::World::Current().resources().LoadText(path)) {
    content.text = asset->text;
    if (decrypt && !content.text.empty()) UnscrambleContent(content);
  }
  return content;
}

DataManager::Content DataManager::ReadAsset(const engine::TextAsset* asset, bool decrypt) {
  Content content;
  if (!asset) return content;
  content.source = "the text asset " + Quote(asset->name);
  content.text = asset->text;
  if (decrypt && !content.text.empty()) UnscrambleContent(content);
  return content;
}

// On failure `text` still holds the scrambled input, so look at `failed` before using it.
void DataManager::UnscrambleContent(Content& content) {
  std::optional<std::string> plain = Decrypt(content.text);
  if (plain) content.text = std::move(*plain);
  else ReadFailed(content, "not scrambled text (Base64 of UTF-8)");
}

void DataManager::ReadFailed(Content& content, const std::string& reason) {
  content.failed = true;
  std::string message = "DataManager: cannot read " + content.source + ": " + reason;
  // Only folder reads set `fileName`; for a resource or text asset the failure is logged, with no
  // copy made and `lastReadStatus` left alone.
  if (!content.fileName.empty()) {
    std::optional<std::string> copy =
        content.tooBig ? Folder().KeepAside(content.fileName) : Folder().KeepCopy(content.fileName);
    content.keptCopy = copy.has_value();
    lastReadStatus = content.keptCopy ? ReadStatus::Damaged : ReadStatus::DamagedNoCopy;
    if (copy) message += content.tooBig ? "; it is kept as " + Quote(*copy) : "; its content is kept in " + Quote(*copy);
    else message += "; no copy of it could be kept, so it stays as it is";
  }
  engine::LogError(message);
}

// False means the write must not go ahead; `dataPath` has been updated by then all the same.
bool DataManager::BeginWrite(const std::string& fileName, bool writeToResources) {
  SetDataPath(fileName);
  if (writeToResources) {
    engine::LogError(kResourcesRefused);
    return false;
  }
  return true;
}

bool DataManager::WithinSizeLimit(std::size_t bytes) { return bytes <= Folder().SizeLimit(); }

bool DataManager::WriteText(const std::string& fileName, std::string text, bool encrypt,
                            const std::function<std::string()>& compact) {
  if (encrypt) text = Encrypt(text);
  if (!WithinSizeLimit(text.size())) {
    // What the reader would set aside as damaged is never written: the same records without line
    // breaks, else nothing, and the file keeps the last records that can be read back.
    const std::string limit = std::to_string(Folder().SizeLimit());
    std::string shorter = compact();
    if (encrypt) shorter = Encrypt(shorter);
    if (!WithinSizeLimit(shorter.size())) {
      engine::LogError("DataManager: " + Quote(fileName) + " is not written: it would be " +
                       std::to_string(shorter.size()) + " bytes, beyond the limit of " + limit +
                       " it is read back with; the file keeps what it held");
      return false;
    }
    engine::LogWarning("DataManager: " + Quote(fileName) + " is written without line breaks (" +
                       std::to_string(shorter.size()) + " bytes): with them it would be " +
                       std::to_string(text.size()) + " bytes, beyond the limit of " + limit + " it is read back with");
    text = std::move(shorter);
  }
  return Folder().WriteFileAtomic(fileName, text);
}

// Writes `writeBuffer_` exactly as it stands, with no scrambling, so it has to be filled first.
bool DataManager::WriteBuffer(const std::string& fileName) {
  SetDataPath(fileName);
  return Folder().WriteFileAtomic(fileName, writeBuffer_);
}

void DataManager::ReportKeptOld(const std::string& fileName) {
  engine::LogError("DataManager: nothing appended to " + Quote(fileName) +
                   ", so that the records it holds are not lost");
}

}  // namespace Tandrel

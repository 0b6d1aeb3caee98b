// SPDX-License-Identifier: MIT
#include "web/WebRegistry.h"

#include "web/WebJs.h"
#include "core/Calculator.h"

#include <emscripten.h>

// Each gives 0 on success, or a message of the browser's (storage disabled, quota exceeded).
// A missing item reads as a null text with no message.
EM_JS(char*, storage_get, (const char* key, int* found), {
    try {
        var text = window.localStorage.getItem(UTF8ToString(key));
        HEAP32[found >> 2] = text === null ? 0 : 1;
        return text === null ? 0 : allocateUTF8(text);
    } catch (e) {
        HEAP32[found >> 2] = -1;
        return allocateUTF8(e && e.message ? String(e.message) : String(e));
    }
});

EM_JS(char*, storage_set, (const char* key, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        return 0;
    } catch (e) {
        return allocateUTF8(e && e.message ? String(e.message) : String(e));
    }
});

EM_JS(char*, storage_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
        return 0;
    } catch (e) {
        return allocateUTF8(e && e.message ? String(e.message) : String(e));
    }
});

namespace lumeto {

WebRegistry::WebRegistry(std::string storageKey, std::string keyPath)
    : TextRegistry(std::move(keyPath), Writes::AtCommit), storageKey_(std::move(storageKey))
{
}

TextRegistry::Found WebRegistry::ReadText(std::string& text, std::string& problem)
{
    int found = 0;
    std::string got = TakeString(storage_get(storageKey_.c_str(), &found));
    if (found < 0) {
        problem = got;
        return Found::Unreadable;
    }
    if (found == 0)
        return Found::Missing;
    // The parser refuses what is over the limit; more than that is not needed to know it.
    if (got.size() > RegFileLimit + 1)
        got.resize(RegFileLimit + 1);
    text = std::move(got);
    return Found::Text;
}

void WebRegistry::ReplaceText(const std::string& text)
{
    if (const std::string failed = TakeString(storage_set(storageKey_.c_str(), text.c_str())); !failed.empty())
        throw StoreFailure(failed);
}

void WebRegistry::SetAsideUnreadable()
{
    int found = 0;
    const std::string old = TakeString(storage_get(storageKey_.c_str(), &found));
    if (found <= 0)
        return;
    if (const std::string failed = TakeString(storage_set((storageKey_ + ".bad").c_str(), old.c_str())); !failed.empty())
        throw StoreFailure(failed);
}

bool WebRegistry::RemoveText() { return TakeString(storage_remove(storageKey_.c_str())).empty(); }

std::string WebRegistry::UnreadableMessage(const RegParseError& error) const
{
    // The same words as for the file it stands for; the set-aside text is the key's name with .bad.
    return CorruptFileMessage(storageKey_, error);
}

std::string WebStorageKey() { return SettingsFileName(); }

std::unique_ptr<Registry> CreateWebRegistry()
{
    return std::make_unique<WebRegistry>(WebStorageKey(), std::string(SettingsKeyPath));
}

} // namespace lumeto

// SPDX-License-Identifier: MIT
#include "web/WebRegistry.h"

#include "web/WebJs.h"
#include "core/Calculator.h"

#include <algorithm>
#include <cstdlib>

namespace lumeto {

WebRegistry::WebRegistry(std::string storageKey, std::string keyPath)
    : TextRegistry(std::move(keyPath), Writes::AtCommit), storageKey_(std::move(storageKey))
{
}

TextRegistry::Found WebRegistry::ReadText(std::string& text, std::string& problem)
{
    int found = 0, bytes = 0;
    char* got = web_storage_get(storageKey_.c_str(), &found, &bytes);
    if (found < 0) {
        problem = TakeString(got);
        return Found::Unreadable;
    }
    if (found == 0)
        return Found::Missing;
    // The parser refuses what is over the limit; more than that is not needed to know it.
    text.assign(got, std::min<std::size_t>(static_cast<std::size_t>(bytes), RegFileLimit + 1));
    std::free(got);
    return Found::Text;
}

void WebRegistry::ReplaceText(const std::string& text)
{
    if (const std::string failed = TakeString(web_storage_set(storageKey_.c_str(), text.c_str())); !failed.empty())
        throw StoreFailure(failed);
}

void WebRegistry::SetAsideUnreadable()
{
    if (const std::string failed = TakeString(web_storage_set_aside(storageKey_.c_str())); !failed.empty())
        throw StoreFailure(failed);
}

bool WebRegistry::RemoveText() { return TakeString(web_storage_remove(storageKey_.c_str())).empty(); }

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

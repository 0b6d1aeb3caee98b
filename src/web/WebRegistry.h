// SPDX-License-Identifier: MIT
#pragma once
// The registry layer of the page: the settings key's registry export text kept under one key of
// the browser's localStorage, each settings operation's writes going in as one whole text.

#include "settings/TextRegistry.h"

#include <memory>
#include <string>

namespace lumeto {

class WebRegistry : public TextRegistry {
public:
    WebRegistry(std::string storageKey, std::string keyPath);

protected:
    Found ReadText(std::string& text, std::string& problem) override;
    void ReplaceText(const std::string& text) override;
    void SetAsideUnreadable() override;
    bool RemoveText() override;
    std::string UnreadableMessage(const RegParseError& error) const override;

private:
    std::string storageKey_;
};

// The storage key of the text (the file name the other systems give it); a text set aside
// because it was not the format is kept under it with ".bad".
std::string WebStorageKey();

std::unique_ptr<Registry> CreateWebRegistry();

} // namespace lumeto

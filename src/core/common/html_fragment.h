#pragma once

#include <QString>
#include <gumbo.h>
#include <memory>

// An HTML fragment parsed as the children of a <body>, the way a browser parses innerHTML: character
// references decoded, line ends unified, broken markup repaired, nesting bounded (HtmlNestingBound). Owns the
// gumbo tree; movable, not copyable.
class HtmlFragment
{
public:
    explicit HtmlFragment(const QString &html);
    ~HtmlFragment();
    HtmlFragment(HtmlFragment &&other) noexcept;
    HtmlFragment &operator=(HtmlFragment &&other) noexcept;

    // False only when the parser gave up (it repairs every markup error, so in practice never).
    bool isValid() const;

    // The element whose children are the fragment's top-level nodes; null when not valid. Trees may nest
    // arbitrarily deep: walk them without recursion.
    const GumboNode *root() const;

    // The concatenated text of every text, white-space and CDATA node, as the DOM's textContent gives it.
    QString textContent() const;
    static QString textContent(const GumboNode *node);

private:
    struct Tree;
    std::unique_ptr<Tree> m_tree;
};

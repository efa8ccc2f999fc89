#include "core/common/html_fragment.h"

#include "core/common/html_nesting_bound.h"

#include <QByteArray>
#include <cstddef>
#include <cstdlib>
#include <vector>

// gumbo frees its tree recursively, which overflows the stack on a deeply nested hostile fragment. The tree
// therefore lives in its own allocations, released together without walking it. They are kept in a list
// threaded through a header of each, so that keeping track costs the same however large the tree grows.
struct HtmlFragment::Tree
{
    struct alignas(std::max_align_t) Block
    {
        Block *previous;
        Block *next;
    };

    // gumbo points into the buffer it parsed, so the buffer lives as long as the tree.
    QByteArray utf8;
    Block *blocks = nullptr;
    GumboOutput *output = nullptr;

    Tree() = default;
    Tree(const Tree &) = delete;
    Tree &operator=(const Tree &) = delete;
    ~Tree()
    {
        while (Block *block = blocks) {
            blocks = block->next;
            std::free(block);
        }
    }

    // Zeroed: gumbo leaves some of its state unset for a fragment (the document's quirks mode among it),
    // and reading whatever the memory held made one body parse differently from run to run.
    static void *allocate(void *userdata, size_t size)
    {
        auto *block = static_cast<Block *>(std::calloc(1, sizeof(Block) + size));
        if (!block)
            return nullptr;
        Tree *tree = static_cast<Tree *>(userdata);
        block->next = tree->blocks;
        if (tree->blocks)
            tree->blocks->previous = block;
        tree->blocks = block;
        return block + 1;
    }

    static void deallocate(void *userdata, void *pointer)
    {
        if (!pointer)
            return;
        Block *block = static_cast<Block *>(pointer) - 1;
        Tree *tree = static_cast<Tree *>(userdata);
        if (block->previous)
            block->previous->next = block->next;
        else
            tree->blocks = block->next;
        if (block->next)
            block->next->previous = block->previous;
        std::free(block);
    }
};

namespace {

const GumboVector *childrenOf(const GumboNode *node)
{
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT:
        return &node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        return &node->v.element.children;
    default:
        return nullptr;
    }
}

} // namespace

HtmlFragment::HtmlFragment(const QString &html)
    : m_tree(std::make_unique<Tree>())
{
    m_tree->utf8 = HtmlNestingBound::bounded(html.toUtf8());
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Tree::allocate;
    options.deallocator = &Tree::deallocate;
    options.userdata = m_tree.get();
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    // Hostile input can produce one error per character; nobody reads them.
    options.max_errors = 0;
    m_tree->output = gumbo_parse_with_options(&options, m_tree->utf8.constData(), size_t(m_tree->utf8.size()));
}

HtmlFragment::~HtmlFragment() = default;
HtmlFragment::HtmlFragment(HtmlFragment &&other) noexcept = default;
HtmlFragment &HtmlFragment::operator=(HtmlFragment &&other) noexcept = default;

bool HtmlFragment::isValid() const
{
    return m_tree && m_tree->output;
}

const GumboNode *HtmlFragment::root() const
{
    return isValid() ? m_tree->output->root : nullptr;
}

QString HtmlFragment::textContent() const
{
    return textContent(root());
}

QString HtmlFragment::textContent(const GumboNode *node)
{
    QByteArray text;
    std::vector<const GumboNode *> pending;
    if (node)
        pending.push_back(node);
    while (!pending.empty()) {
        const GumboNode *current = pending.back();
        pending.pop_back();
        switch (current->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            text.append(current->v.text.text);
            break;
        default:
            if (const GumboVector *children = childrenOf(current)) {
                for (unsigned i = children->length; i > 0; --i)
                    pending.push_back(static_cast<const GumboNode *>(children->data[i - 1]));
            }
            break;
        }
    }
    return QString::fromUtf8(text);
}

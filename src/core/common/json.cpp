#include "core/common/json.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// Copying, printing and freeing a parsed value recurse once per level; a hostile reply nested a few hundred
// thousand levels deep would overflow the stack there. No reply of the services comes near this.
constexpr std::size_t maxDepth = 512;

// Below this many keys a linear search for a repeated key is cheaper than an index.
constexpr std::size_t indexedFrom = 16;

using Object = Json::object_t;

// ordered_map hides the vector's indexing behind its lookup by key.
template<typename Map>
auto &entryAt(Map &object, std::size_t position)
{
    return *(object.begin() + std::ptrdiff_t(position));
}

// The keys of an object under construction, by their position in it, so that a repeated key is found in
// constant time. ordered_json's own insertion searches every key, which makes an object of n keys cost n².
// Open addressing over positions, with each key's hash kept, so that growing never hashes a key again.
class KeyIndex
{
public:
    explicit KeyIndex(const Object *object) : m_object(object) {}

    static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>()(key); }

    // Positions are added in order, each once.
    void add(std::size_t position, std::size_t hash)
    {
        m_hashes.push_back(hash);
        if (m_hashes.size() * 2 > m_slots.size())
            grow();
        else
            place(std::uint32_t(position));
    }

    // The position of the key, or none.
    std::optional<std::size_t> find(std::string_view key, std::size_t hash) const
    {
        if (m_slots.empty())
            return std::nullopt;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t position = m_slots[slot];
            if (position == empty)
                return std::nullopt;
            if (m_hashes[position] == hash && entryAt(*m_object, position).first == key)
                return position;
        }
    }

private:
    static constexpr std::uint32_t empty = std::numeric_limits<std::uint32_t>::max();

    void place(std::uint32_t position)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = m_hashes[position] & mask;
        while (m_slots[slot] != empty)
            slot = (slot + 1) & mask;
        m_slots[slot] = position;
    }

    void grow()
    {
        m_slots.assign(std::max<std::size_t>(64, m_slots.size() * 2), empty);
        for (std::size_t position = 0; position < m_hashes.size(); ++position)
            place(std::uint32_t(position));
    }

    const Object *m_object;
    std::vector<std::size_t> m_hashes; // by position
    std::vector<std::uint32_t> m_slots;
};

// Builds the value as nlohmann's own DOM parser does (a repeated key keeps its first place and takes the last
// value), but appends keys through an index, so that parsing is linear in the text whatever its shape. Refuses
// a value nested deeper than maxDepth.
class LinearBuilder
{
public:
    using string_t = Json::string_t;

    explicit LinearBuilder(Json &root) : m_root(root) {}

    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool number_integer(Json::number_integer_t value) { return place(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
    bool number_float(Json::number_float_t value, const string_t &) { return place(value); }
    bool string(string_t &value) { return place(std::move(value)); }
    bool binary(Json::binary_t &value) { return place(std::move(value)); }

    bool start_object(std::size_t)
    {
        if (m_open.size() >= maxDepth)
            return false;
        Json *object = &slot(Json::value_t::object);
        m_open.push_back(Frame{object, object->get_ptr<Object *>(), {}});
        return true;
    }

    bool key(string_t &key)
    {
        Frame &frame = m_open.back();
        Object &object = *frame.object;
        const std::size_t hash = frame.index ? KeyIndex::hashOf(key) : 0;
        if (const std::optional<std::size_t> existing = findKey(frame, key, hash)) {
            m_pending = &entryAt(object, *existing).second;
            return true;
        }
        object.Object::Container::emplace_back(std::move(key), nullptr);
        const std::size_t position = object.size() - 1;
        if (frame.index) {
            frame.index->add(position, hash);
        } else if (object.size() == indexedFrom) {
            frame.index.emplace(&object);
            for (std::size_t i = 0; i < object.size(); ++i)
                frame.index->add(i, KeyIndex::hashOf(entryAt(object, i).first));
        }
        m_pending = &object.back().second;
        return true;
    }

    bool end_object()
    {
        m_open.pop_back();
        return true;
    }

    bool start_array(std::size_t)
    {
        if (m_open.size() >= maxDepth)
            return false;
        m_open.push_back(Frame{&slot(Json::value_t::array), nullptr, {}});
        return true;
    }

    bool end_array()
    {
        m_open.pop_back();
        return true;
    }

    template<class Exception>
    bool parse_error(std::size_t, const std::string &, const Exception &)
    {
        return false;
    }

private:
    struct Frame
    {
        Json *value;
        Object *object; // null for an array
        std::optional<KeyIndex> index;
    };

    static std::optional<std::size_t> findKey(const Frame &frame, std::string_view key, std::size_t hash)
    {
        if (frame.index)
            return frame.index->find(key, hash);
        const Object &object = *frame.object;
        for (std::size_t i = 0; i < object.size(); ++i) {
            if (entryAt(object, i).first == key)
                return i;
        }
        return std::nullopt;
    }

    // Where the next value goes: the root, the end of the open array, or the member whose key came last. Open
    // containers never move: only the innermost one grows.
    template<typename Value>
    Json &slot(Value &&value)
    {
        if (m_open.empty()) {
            m_root = Json(std::forward<Value>(value));
            return m_root;
        }
        Frame &frame = m_open.back();
        if (!frame.object) {
            Json::array_t &array = *frame.value->get_ptr<Json::array_t *>();
            array.emplace_back(std::forward<Value>(value));
            return array.back();
        }
        *m_pending = Json(std::forward<Value>(value));
        return *m_pending;
    }

    template<typename Value>
    bool place(Value &&value)
    {
        slot(std::forward<Value>(value));
        return true;
    }

    Json &m_root;
    std::vector<Frame> m_open;
    Json *m_pending = nullptr;
};

} // namespace

namespace JsonText {

std::optional<Json> parse(const QByteArray &bytes)
{
    // nlohmann rejects malformed UTF-8 inside strings, so strict decoding comes with the parse; a byte-order
    // mark is not JSON white space and is refused like any other stray character.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return std::nullopt;
    Json value;
    LinearBuilder builder(value);
    if (!Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &builder, nlohmann::detail::input_format_t::json,
                         /*strict=*/true))
        return std::nullopt;
    return value;
}

std::optional<Json> parse(const QString &text)
{
    return parse(text.toUtf8());
}

QByteArray dumpUtf8(const Json &value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString dump(const Json &value)
{
    return QString::fromUtf8(dumpUtf8(value));
}

} // namespace JsonText

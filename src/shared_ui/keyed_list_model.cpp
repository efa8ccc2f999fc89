/*
 * Works out how one list of keys turns into another, as runs of removed, inserted and kept
 * positions, or asks for a reset when a diff is too costly or nothing is shared. The model's
 * setters store a state value and signal it only when it really changes.
 */
#include "shared_ui/keyed_list_model.h"

#include <algorithm>
#include <vector>

namespace {

// Beyond this many key comparisons a reset is cheaper than the diff; the lists shown are far shorter.
constexpr qint64 maxComparisons = 4'000'000;

// Consecutive marked indexes as runs, in ascending order.
QList<KeyedListDiff::Run> runsOf(const std::vector<bool> &marked)
{
    // Marks at 1, 2 and 4 give the runs 1-2 and 4-4.
    QList<KeyedListDiff::Run> runs;
    for (int i = 0; i < int(marked.size()); ++i) {
        if (!marked[i])
            continue;
        if (!runs.isEmpty() && runs.last().last == i - 1)
            runs.last().last = i;
        else
            runs.append({i, i});
    }
    return runs;
}

} // namespace

KeyedListDiff KeyedListDiff::between(const QStringList &oldKeys, const QStringList &newKeys)
{
    const int n = int(oldKeys.size());
    const int m = int(newKeys.size());
    KeyedListDiff diff;
    if (n == 0 && m == 0)
        return diff;
    // Widened before multiplying, so that two long lists can't overflow an int.
    if (qint64(n) * qint64(m) > maxComparisons) {
        diff.reset = true;
        return diff;
    }

    // length[i][j]: the longest common subsequence of oldKeys[i..] and newKeys[j..].
    std::vector<int> length(size_t(n + 1) * size_t(m + 1), 0);
    // The extra last row and column stay 0 and stand for an exhausted list. Filling runs from the
    // end, because each cell reads its neighbours at i + 1 and j + 1.
    const auto at = [m](int i, int j) { return size_t(i) * size_t(m + 1) + size_t(j); };
    for (int i = n - 1; i >= 0; --i) {
        for (int j = m - 1; j >= 0; --j) {
            length[at(i, j)] = oldKeys[i] == newKeys[j] ? length[at(i + 1, j + 1)] + 1
                                                        : std::max(length[at(i + 1, j)], length[at(i, j + 1)]);
        }
    }
    // When just one list is empty there is no reset, but a single run of removals or insertions.
    if (n > 0 && m > 0 && length[at(0, 0)] == 0) {
        diff.reset = true;
        return diff;
    }

    std::vector<bool> removed(size_t(n), false);
    std::vector<bool> inserted(size_t(m), false);
    std::vector<bool> kept(size_t(m), false);
    int i = 0;
    int j = 0;
    // From a, b, c to a, c, d: a is kept, b removed, c kept, d inserted. Removed runs count in the
    // old list, the others in the new one. A moved key shows up as a removal and an insertion, and
    // on a tie the removal is taken.
    while (i < n && j < m) {
        if (oldKeys[i] == newKeys[j]) {
            kept[size_t(j)] = true;
            ++i;
            ++j;
        } else if (length[at(i + 1, j)] >= length[at(i, j + 1)]) {
            removed[size_t(i++)] = true;
        } else {
            inserted[size_t(j++)] = true;
        }
    }
    for (; i < n; ++i)
        removed[size_t(i)] = true;
    for (; j < m; ++j)
        inserted[size_t(j)] = true;

    diff.removed = runsOf(removed);
    // Last run first, so that removing one leaves the positions of those still to come unchanged.
    std::reverse(diff.removed.begin(), diff.removed.end());
    diff.inserted = runsOf(inserted);
    diff.kept = runsOf(kept);
    return diff;
}

void KeyedListModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void KeyedListModel::setAnswered(bool answered)
{
    if (m_answered == answered)
        return;
    m_answered = answered;
    Q_EMIT answeredChanged();
}

void KeyedListModel::setLoadingMore(bool loadingMore)
{
    if (m_loadingMore == loadingMore)
        return;
    m_loadingMore = loadingMore;
    Q_EMIT loadingMoreChanged();
}

void KeyedListModel::setError(std::optional<QString> error)
{
    // No error and an error with an empty text are different values here, so going from one to the
    // other is signalled.
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void KeyedListModel::setAtEnd(bool atEnd)
{
    if (m_atEnd == atEnd)
        return;
    m_atEnd = atEnd;
    Q_EMIT atEndChanged();
}

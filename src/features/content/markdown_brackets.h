#pragma once

#include <QByteArray>

// md4c keeps a mark for every bracket of a paragraph, an escaped one too, in one array that it walks
// several times over; once that array outgrows what the allocator keeps at hand every further byte costs
// many times more. For a paragraph holding very many brackets, md4c may read those that can form no link
// as a brace: a mark of the same kind to emphasis, yet no mark. Gives the source so written, or an empty
// array when it has no such paragraph.
//
// For a body none of whose lines could be a table's delimiter row: md4c lets a link hide a table's "|", so
// within a table a bracket's pair cannot be told apart from the cells it stands in.
QByteArray inertBracketsStoodIn(const QByteArray &source);

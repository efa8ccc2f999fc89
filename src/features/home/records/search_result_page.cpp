/*
 * Provides the one instantiation that the header's extern template declaration refers to.
 */
#include "features/home/records/search_result_page.h"

template class SearchResultPage<ContentPreview>;

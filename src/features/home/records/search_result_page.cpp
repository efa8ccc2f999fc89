#include "features/home/search_result_page.h"

template class SearchResultPage<ContentPreview>;

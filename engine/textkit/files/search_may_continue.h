// The one question file hashing asks of a running search: may it go on?
// The search's parameter object implements SearchStopQuery; this kit sees
// nothing else of it.
#pragma once

namespace tolvar_file {

class SearchStopQuery {
 public:
  // Non-zero once the search must stop. May be asked from any thread.
  virtual int IsCancelled() const = 0;

 protected:
  ~SearchStopQuery() = default;
};

// 1 when searchParams is null or its search need not stop, else 0.
inline int SearchMayContinue(const SearchStopQuery* searchParams) {
  return (searchParams == nullptr || searchParams->IsCancelled() == 0) ? 1 : 0;
}

}  // namespace tolvar_file

/*
 * Carries out the searches SearchAhead queues on an AheadQueue: each job makes one search of its
 * owner's kind and holds the status and entries until they are taken.
 */
#include "ffs/search_ahead.h"

#include <memory>
#include <utility>

namespace kobrix {

class SearchAhead::Job : public AheadQueue::Job {
 public:
  Job(const SearchAhead& owner, std::string spec) : owner_(owner), spec_(std::move(spec)) {}
  void run(AheadQueue::Runner) override {
    status_ = owner_.kind_ == Kind::kWalk ? owner_.fs_.find_first_for_walk(spec_, search_)
                                          : owner_.fs_.find_first(spec_, owner_.attr_, search_);
  }
  int status() const { return status_; }
  Search& search() { return search_; }

 private:
  // queue_ is declared last, so it is destroyed before the fs_, kind_ and attr_ that jobs read
  // through this reference.
  const SearchAhead& owner_;
  const std::string spec_;
  int status_ = kOk;
  Search search_;
};

SearchAhead::SearchAhead(FileSystem& fs, Kind kind, uint8_t attr, size_t depth)
    : fs_(fs), kind_(kind), attr_(attr), queue_(depth) {}

SearchAhead::~SearchAhead() = default;

size_t SearchAhead::submit(std::string spec) {
  return queue_.submit(std::make_unique<Job>(*this, std::move(spec)));
}

int SearchAhead::take(size_t number, Search& search, const std::function<void()>& while_waiting) {
  std::unique_ptr<AheadQueue::Job> taken = queue_.take(number, while_waiting);
  // No job means the number was never submitted or was already taken; the search is cleared so
  // nothing stale is left.
  if (!taken) {
    search = Search{};
    return kPathNotFound;
  }
  // submit queues only Job objects, so this downcast holds.
  auto& job = static_cast<Job&>(*taken);
  search = std::move(job.search());
  return job.status();
}

}  // namespace kobrix

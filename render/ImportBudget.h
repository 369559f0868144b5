#pragma once

#include <cstddef>

// A limit on the bytes one model import may ask for, on the thread that made it, for as long as it lives. While a
// budget is in force, a request that would take the bytes asked past the limit throws std::bad_alloc instead of
// being made, which Assimp turns into a failed read. Budgets nest: a request counts against every budget in force on
// its thread, so an outer budget sees what inner ones allowed. Other threads are never affected.
class ImportBudget {
public:
    explicit ImportBudget(std::size_t limitBytes);
    ~ImportBudget();
    ImportBudget(const ImportBudget&) = delete;
    ImportBudget& operator=(const ImportBudget&) = delete;

    // The bytes given out so far under this budget; frees are not subtracted.
    std::size_t askedBytes() const { return asked; }
    // The largest single request so far, the refused ones included.
    std::size_t largestRequest() const { return largest; }
    // Whether a request was refused for going past the limit.
    bool exceeded() const { return refused; }

    // Counts a request of `bytes` against every budget in force on this thread; false (nothing counted) when one of
    // them cannot afford it.
    static bool charge(std::size_t bytes) noexcept;

private:
    std::size_t limit = 0;
    std::size_t asked = 0;
    std::size_t largest = 0;
    bool refused = false;
    ImportBudget* outer = nullptr;
};

#include "longscroll/stitching/ByteArrayPool.h"

#include <QHash>

#include <mutex>
#include <vector>

namespace Ostrane::LongScroll {
namespace {

struct Pool
{
    std::mutex Lock;
    QHash<int, std::vector<QByteArray>> Bags;
};

Pool& Shared()
{
    static Pool pool;
    return pool;
}

} // namespace

QByteArray ByteArrayPool::Rent(int length)
{
    if (length <= 0)
        return QByteArray();
    {
        Pool& pool = Shared();
        const std::lock_guard guard(pool.Lock);
        std::vector<QByteArray>& bag = pool.Bags[length];
        if (!bag.empty()) {
            QByteArray array = std::move(bag.back());
            bag.pop_back();
            return array;
        }
    }
    return QByteArray(length, '\0');
}

void ByteArrayPool::Return(QByteArray array)
{
    if (array.isEmpty())
        return;
    Pool& pool = Shared();
    const std::lock_guard guard(pool.Lock);
    std::vector<QByteArray>& bag = pool.Bags[static_cast<int>(array.size())];
    if (static_cast<int>(bag.size()) >= MaxPerLength)
        return;
    bag.push_back(std::move(array));
}

int ByteArrayPool::Pooled(int length)
{
    Pool& pool = Shared();
    const std::lock_guard guard(pool.Lock);
    const auto found = pool.Bags.constFind(length);
    return found == pool.Bags.constEnd() ? 0 : static_cast<int>(found->size());
}

} // namespace Ostrane::LongScroll

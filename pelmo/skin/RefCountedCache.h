#pragma once
// A process-wide map of shared, reference-counted entries (images, fonts).
// The map exists while at least one value type that can refer to it exists:
// the values call attach_value/detach_value from their constructors and
// destructor. An entry is made on its first acquire and destroyed when its
// last reference is released. User-interface thread only: no locking.

#include <cstddef>
#include <map>
#include <memory>

namespace pelmo {

template <class Entry, class Compare> class RefCountedCache {
public:
    using Key = decltype(Entry::key);

    void attach_value()
    {
        if (m_values++ == 0)
            m_map = std::make_unique<Map>();
    }
    void detach_value()
    {
        if (--m_values == 0)
            m_map.reset();
    }

    // Finds or makes (with make(entry)) the entry and takes a reference.
    // Only while a value is attached.
    template <class Make> Entry* acquire(const Key& key, Make make)
    {
        auto found = m_map->find(key);
        if (found == m_map->end()) {
            auto entry = std::make_unique<Entry>();
            entry->key = key;
            make(*entry);
            found = m_map->emplace(key, std::move(entry)).first;
        }
        ++found->second->references;
        return found->second.get();
    }
    void add_reference(Entry* entry)
    {
        if (entry)
            ++entry->references;
    }
    void release(Entry* entry)
    {
        if (!entry || --entry->references > 0)
            return;
        auto found = m_map->find(entry->key);
        if (found != m_map->end() && found->second.get() == entry)
            m_map->erase(found);
    }
    size_t size() const { return m_map ? m_map->size() : 0; }

private:
    using Map = std::map<Key, std::unique_ptr<Entry>, Compare>;
    std::unique_ptr<Map> m_map;
    long m_values { 0 };
};

}

#pragma once

#include <initializer_list>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// The calling thread's capabilities that let root past file permissions. A
// test taking them away meets the permissions as an ordinary user does.
namespace capabilities {

// Whether the capability is in the thread's effective set.
inline bool held(unsigned capability)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    return syscall(SYS_capget, &header, data) == 0 && (data[0].effective & (1u << capability)) != 0;
}

// Puts the capability in or out of the thread's effective set; false when
// the kernel refused.
inline bool set(unsigned capability, bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned bit = 1u << capability;
    data[0].effective = on ? data[0].effective | (data[0].permitted & bit) : data[0].effective & ~bit;
    return syscall(SYS_capset, &header, data) == 0;
}

// Takes the capabilities the thread holds of those given out of its
// effective set while it lives; those it took go back when it goes.
class Withheld {
public:
    // The kernel's header gives the CAP_ numbers as ints.
    explicit Withheld(std::initializer_list<int> wanted)
    {
        for (int capability : wanted) {
            if (held(unsigned(capability)) && set(unsigned(capability), false))
                m_taken.push_back(unsigned(capability));
        }
    }
    ~Withheld()
    {
        for (unsigned capability : m_taken)
            set(capability, true);
    }
    Withheld(const Withheld &) = delete;
    Withheld &operator=(const Withheld &) = delete;

private:
    std::vector<unsigned> m_taken;
};

} // namespace capabilities

// The base of every remote proxy and the one call helper all their operations
// use. A generated operation only lists its parameters (ROIn / ROVar / ROOut)
// and its result (ROResult) and calls ROCall, which performs the call in the
// fixed order: out values emptied; request initialised with module, interface
// and method; in and var values written in declaration order; finalised;
// dispatched; "Result" read, then var and out values in declaration order; and,
// on every path, the message's call attributes cleared and its stream released.
// A failed call changes none of the caller's variables (out values stay empty).
#pragma once

#include "model/runtime/TROArray.h"
#include "services/ro/IROMessage.h"
#include "services/ro/ITransportChannel.h"

#include <memory>
#include <span>
#include <string>
#include <type_traits>

namespace services {

class TROProxy
{
public:
    TROProxy(std::shared_ptr<IROMessage> message,
             std::shared_ptr<ITransportChannel> channel,
             std::string interfaceName = {});
    virtual ~TROProxy();
    TROProxy(const TROProxy &) = delete;
    TROProxy &operator=(const TROProxy &) = delete;

    //! The service name sent as the interface name ("BranchResourceService").
    virtual std::string GetInterfaceName() const = 0;

    // Named so that no service operation can hide them.

    const std::shared_ptr<IROMessage> &ProxyMessage() const { return m_message; }
    const std::shared_ptr<ITransportChannel> &ProxyChannel() const { return m_channel; }
    //! The explicit name when one was given, else GetInterfaceName().
    std::string ProxyInterfaceName() const;
    //! Never set by the till: every call uses the message given at creation.
    bool ProxyCloneMessage() const { return m_cloneMessage; }

private:
    std::shared_ptr<IROMessage> m_message;
    std::shared_ptr<ITransportChannel> m_channel;
    std::string m_interfaceName;
    bool m_cloneMessage = false;
};

//! One parameter or the result of a call, as ROCall sees it.
struct TROArg
{
    const char *Name = nullptr;
    TROParamType Type;
    TParamDirection Direction = TParamDirection::In;
    //! What Write gets: the address of a scalar, the object itself for objects.
    const void *Source = nullptr;
    //! The caller's variable (var, out, result).
    void *Target = nullptr;
    //! Moves a read value into the caller's variable.
    void (*Commit)(void *target, TROValueBox &box) = nullptr;
    //! Empties the caller's variable (out values before the call).
    void (*Clear)(void *target) = nullptr;
};

//! Performs one call; `result` is null for an operation without one.
void ROCall(const TROProxy &proxy,
            const char *method,
            std::span<const TROArg> args,
            const TROArg *result = nullptr);

namespace detail {

template <typename T>
struct ScalarKind;
template <>
struct ScalarKind<std::string>
{
    static constexpr TFieldKind Kind = TFieldKind::String;
    static void Commit(void *t, TROValueBox &b)
    {
        *static_cast<std::string *>(t) = std::move(b.String);
    }
};
template <>
struct ScalarKind<std::int32_t>
{
    static constexpr TFieldKind Kind = TFieldKind::Integer;
    static void Commit(void *t, TROValueBox &b) { *static_cast<std::int32_t *>(t) = b.Integer; }
};
template <>
struct ScalarKind<std::int64_t>
{
    static constexpr TFieldKind Kind = TFieldKind::Int64;
    static void Commit(void *t, TROValueBox &b) { *static_cast<std::int64_t *>(t) = b.Int64; }
};
template <>
struct ScalarKind<double>
{
    static constexpr TFieldKind Kind = TFieldKind::Double;
    static void Commit(void *t, TROValueBox &b) { *static_cast<double *>(t) = b.Double; }
};
template <>
struct ScalarKind<core::TDateTime>
{
    static constexpr TFieldKind Kind = TFieldKind::DateTime;
    static void Commit(void *t, TROValueBox &b) { *static_cast<core::TDateTime *>(t) = b.DateTime; }
};
template <>
struct ScalarKind<bool>
{
    static constexpr TFieldKind Kind = TFieldKind::Boolean;
    static void Commit(void *t, TROValueBox &b) { *static_cast<bool *>(t) = b.Boolean; }
};

template <typename T>
void ClearScalar(void *t)
{
    *static_cast<T *>(t) = T{};
}

template <typename T>
constexpr TROParamType ObjectType()
{
    return {std::is_base_of_v<model::TROArray, T> ? TFieldKind::Array : TFieldKind::Record,
            &T::kClassInfo};
}

template <typename T>
void CommitObject(void *t, TROValueBox &b)
{
    // The reader created the declared class or a descendant of it.
    static_cast<std::unique_ptr<T> *>(t)->reset(static_cast<T *>(b.Object.release()));
}
inline void CommitBinary(void *t, TROValueBox &b)
{
    *static_cast<std::unique_ptr<model::TROBinaryMemoryStream> *>(t) = std::move(b.Binary);
}
template <typename T>
void ClearObject(void *t)
{
    static_cast<std::unique_ptr<T> *>(t)->reset();
}

template <typename T>
TROArg ScalarArg(const char *name, TParamDirection dir, T &value)
{
    return {name,
            {ScalarKind<T>::Kind, nullptr},
            dir,
            &value,
            &value,
            &ScalarKind<T>::Commit,
            &ClearScalar<T>};
}

template <typename T>
TROArg ObjectArg(const char *name, TParamDirection dir, std::unique_ptr<T> &value)
{
    if constexpr (std::is_same_v<T, model::TROBinaryMemoryStream>)
        return {name,
                {TFieldKind::Binary, nullptr},
                dir,
                value.get(),
                &value,
                &CommitBinary,
                &ClearObject<T>};
    else
        return {name,
                ObjectType<T>(),
                dir,
                static_cast<const model::TROComplexType *>(value.get()),
                &value,
                &CommitObject<T>,
                &ClearObject<T>};
}

} // namespace detail

// In parameters.
template <typename T>
requires(!std::is_pointer_v<T>) TROArg ROIn(const char *name, const T &value)
{
    return {name, {detail::ScalarKind<T>::Kind, nullptr}, TParamDirection::In, &value};
}
inline TROArg ROIn(const char *name, const model::TROBinaryMemoryStream *value)
{
    return {name, {TFieldKind::Binary, nullptr}, TParamDirection::In, value};
}
template <typename T>
requires std::is_base_of_v<model::TROComplexType, T> TROArg ROIn(const char *name, const T *value)
{
    return {name,
            detail::ObjectType<T>(),
            TParamDirection::In,
            static_cast<const model::TROComplexType *>(value)};
}

// Var parameters: sent, then replaced by the reply's value.
template <typename T>
TROArg ROVar(const char *name, T &value)
{
    return detail::ScalarArg(name, TParamDirection::Var, value);
}
template <typename T>
TROArg ROVar(const char *name, std::unique_ptr<T> &value)
{
    return detail::ObjectArg(name, TParamDirection::Var, value);
}

// Out parameters: only received.
template <typename T>
TROArg ROOut(const char *name, T &value)
{
    return detail::ScalarArg(name, TParamDirection::Out, value);
}
template <typename T>
TROArg ROOut(const char *name, std::unique_ptr<T> &value)
{
    return detail::ObjectArg(name, TParamDirection::Out, value);
}

//! The result, read as "Result".
template <typename T>
TROArg ROResult(T &value)
{
    return ROOut("Result", value);
}

} // namespace services

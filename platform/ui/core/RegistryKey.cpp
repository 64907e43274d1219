#include "ui/core/RegistryKey.h"

#include "ui/core/Profile.h"
#include "ui/core/Services.h"

CRegistryKey::CRegistryKey(const std::string &keyPath) : CRegistryKey(plat::services().profile, keyPath) {}

CRegistryKey::CRegistryKey(plat::Profile *profile, const std::string &keyPath) {
    if (!profile || !profile->createKey(keyPath)) return;
    m_profile = profile;
    m_path = keyPath;
    m_state = kStateOpen;
}

void CRegistryKey::GetDword(const std::string &name, int *value) const {
    if (!m_profile) return;
    const std::optional<plat::ProfileValue> v = m_profile->read(m_path, name);
    if (v && v->type == plat::ValueType::Dword) *value = static_cast<int>(v->dword);
}

void CRegistryKey::GetString(const std::string &name, std::string &value) const {
    if (!m_profile) return;
    const std::optional<plat::ProfileValue> v = m_profile->read(m_path, name);
    if (v && v->type == plat::ValueType::String) value = v->text;
}

void CRegistryKey::GetBinary(const std::string &name, std::vector<uint8_t> &value) const {
    if (!m_profile) return;
    const std::optional<plat::ProfileValue> v = m_profile->read(m_path, name);
    if (v && v->type == plat::ValueType::Binary) value = v->bytes;
}

bool CRegistryKey::HasValue(const std::string &name) const {
    return m_profile && m_profile->read(m_path, name).has_value();
}

bool CRegistryKey::SetDword(const std::string &name, int value) {
    return m_profile && m_profile->write(m_path, name, plat::ProfileValue::Dword(static_cast<uint32_t>(value)));
}

bool CRegistryKey::SetString(const std::string &name, const std::string &value) {
    return m_profile && m_profile->write(m_path, name, plat::ProfileValue::String(value));
}

bool CRegistryKey::SetBinary(const std::string &name, const std::vector<uint8_t> &value) {
    return m_profile && m_profile->write(m_path, name, plat::ProfileValue::Binary(value));
}

bool CRegistryKey::DeleteValue(const std::string &name) { return m_profile && m_profile->deleteValue(m_path, name); }

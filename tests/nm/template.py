'''NetworkManager on a private bus for the tests: python-dbusmock's own
template, with what nmcli 1.42 asks of NetworkManager and the template lacks.

Added here:
- Settings.AddConnection2 and Settings.Connection.Update2 (nmcli's "connection
  add" and its editor's "save"); Update and Update2 replace the settings
  whole, as NetworkManager does, and start nothing.
- Device.Disconnect (nmcli's "device disconnect"), and the Wi-Fi device's
  ActiveAccessPoint, which nmcli marks as the one in use.
- Manager.ActivateConnection checks the key: a secured access point has a
  passphrase (SetPassphrase); a connection without it ends the way
  NetworkManager ends it when nobody gives the right secret, deactivated with
  the reason "no secrets"; a connection to a network that is not in range is
  refused as NetworkManager refuses it.
- RefuseChanges(True): adding, changing and activating answer as polkit's
  refusal does; RefuseDeletes(True) only deleting (another user's or the
  system's connection).
- HideSsid(AP): the access point broadcasts no name; only a connection marked
  hidden finds it, and once it is active the access point shows its name.
- SetEnterprise(SSID, IDENTITY, PASSWORD, SERVER): an 802.1X network and the
  one login it accepts. Its server's certificate, for the name SERVER, is
  accepted only by a connection that checks it against the system's bundle
  with a domain match SERVER ends with; otherwise the activation fails at
  once with NetworkManager's words for a supplicant that gave up, as
  wpa_supplicant does on a certificate it refuses. PEAP with MSCHAPv2 only.
- FailNextActivation(reason): the next activation ends deactivated with that
  reason of the active connection, as NetworkManager ends a failed one.
- Secret agents: after a wrong key NetworkManager asks the session's agents
  for another one unless the key's flags say it is not required (4);
  AgentRequests() counts those requests.
- RequestScan: a new scan, done at once (LastScan moves on); ScanCount().
- WirelessEnabled switched on (nmcli radio wifi on): an unavailable Wi-Fi
  device becomes disconnected, as it does when its radio comes on.
'''

import time

import dbus
import dbusmock
import dbusmock.mockobject
from dbusmock import MOCK_IFACE
from gi.repository import GLib

import dbusmock.templates.networkmanager as nm
from dbusmock.templates.networkmanager import *  # noqa: F401,F403 (the template's own methods)

BUS_NAME = nm.BUS_NAME
MAIN_OBJ = nm.MAIN_OBJ
SYSTEM_BUS = True
IS_OBJECT_MANAGER = True

PASSPHRASES = {}  # SSID bytes -> passphrase
ENTERPRISE = {}  # SSID bytes -> (identity, password, server name)
HIDDEN = {}  # access point path -> the SSID bytes it does not broadcast
REFUSE = [False]
REFUSE_DELETES = [False]
FAILED = [0]
FAIL_NEXT = [None]  # reason of the next activation's failure
AGENT_REQUESTS = [0]
SCANS = [0]
NOT_REQUIRED = 4

NO_SECRETS = 9
SUPPLICANT_FAILED = 'supplicant'


def _denied(message):
    return dbus.exceptions.DBusException(message, name='org.freedesktop.NetworkManager.PermissionDenied')


def _check_allowed():
    if REFUSE[0]:
        raise _denied('Insufficient privileges')


def _update(self, settings, *_):
    # NetworkManager takes the new settings whole, as nmcli sends them.
    _check_allowed()
    self.settings = settings
    self.EmitSignal(nm.CSETTINGS_IFACE, 'Updated', '', [])
    return {}


def _delete(self):
    if REFUSE[0] or REFUSE_DELETES[0]:
        raise _denied('Insufficient privileges')
    nm.ConnectionDelete(self)


def _add_connection(self, settings, *_):
    _check_allowed()
    path = nm.SettingsAddConnection(self, settings)
    conn = dbusmock.get_object(path)
    conn.AddMethod(nm.CSETTINGS_IFACE, 'Delete', '', '', _delete)
    conn.AddMethod(nm.CSETTINGS_IFACE, 'Update', 'a{sa{sv}}', '', _update)
    conn.AddMethod(nm.CSETTINGS_IFACE, 'Update2', 'a{sa{sv}}ua{sv}', 'a{sv}', _update)
    return path


def _add_connection2(self, settings, flags, args):
    return (_add_connection(self, settings), dbus.Dictionary({}, signature='sv'))


def _set_access_point(dev_path, ap_path):
    manager = dbusmock.get_object(nm.MANAGER_OBJ)
    nm.SetProperty(manager, dev_path, nm.WIRELESS_DEVICE_IFACE, 'ActiveAccessPoint',
                   dbus.ObjectPath(ap_path, variant_level=1))


def _device_disconnect(self):
    active = self.Get(nm.DEVICE_IFACE, 'ActiveConnection')
    if str(active) != '/':
        nm.deactivate_connection(dbusmock.get_object(nm.MANAGER_OBJ), active)
    _set_access_point(self.path, '/')


def _fail_later(manager, active_path, dev_path, reason=NO_SECRETS):
    ac = dbusmock.get_object(active_path)
    ac.Set(nm.ACTIVE_CONNECTION_IFACE, 'State', dbus.UInt32(4))
    ac.EmitSignal(nm.ACTIVE_CONNECTION_IFACE, 'StateChanged', 'uu', [dbus.UInt32(4), dbus.UInt32(reason)])
    ac.EmitSignal('org.freedesktop.DBus.Properties', 'PropertiesChanged', 'sa{sv}as',
                  [nm.ACTIVE_CONNECTION_IFACE, {'State': dbus.UInt32(4, variant_level=1)}, []])
    nm.RemoveActiveConnection(manager, dev_path, active_path)
    return False


def _activate(self, conn_path, dev_path, specific):
    if REFUSE[0]:
        raise _denied('Not authorized to control networking.')
    conn = dbusmock.get_object(conn_path)
    settings = conn.settings
    ssid = bytes(settings['802-11-wireless']['ssid'])
    dev = dbusmock.get_object(dev_path)
    hidden = bool(settings['802-11-wireless'].get('hidden', False))
    ap_path = None
    for path in dev.access_points:
        if bytes(dbusmock.get_object(path).Get(nm.ACCESS_POINT_IFACE, 'Ssid')) == ssid or (
                hidden and HIDDEN.get(path) == ssid):
            ap_path = path
            break
    iface = dev.Get(nm.DEVICE_IFACE, 'Interface')
    if ap_path is None:
        raise dbus.exceptions.DBusException(
            f'No suitable device found for this connection (device {iface} not available because profile is '
            f'not compatible with device (no access point with SSID {ssid!r})).',
            name='org.freedesktop.NetworkManager.UnknownConnection')
    # What was active on the device goes first.
    old = dev.Get(nm.DEVICE_IFACE, 'ActiveConnection')
    if str(old) != '/':
        nm.deactivate_connection(self, old)
        _set_access_point(dev_path, '/')
    if FAIL_NEXT[0] is not None:
        reason, FAIL_NEXT[0] = FAIL_NEXT[0], None
        FAILED[0] += 1
        active = nm.AddActiveConnection(self, [dev_path], conn_path, ap_path, f'failing{FAILED[0]}', dbus.UInt32(1))
        GLib.timeout_add(50, _fail_later, self, active, dev_path, reason)
        return dbus.ObjectPath(active)
    want = PASSPHRASES.get(ssid)
    security = settings.get('802-11-wireless-security', {})
    given = security.get('psk')
    reason = None
    if want is not None and str(given) != want:
        # NetworkManager asks the agents for a new key, unless none is required.
        if not int(security.get('psk-flags', 0)) & NOT_REQUIRED:
            AGENT_REQUESTS[0] += 1
        reason = NO_SECRETS
    if ssid in ENTERPRISE:
        reason = _enterprise_refusal(settings, *ENTERPRISE[ssid])
    if reason == SUPPLICANT_FAILED:
        # Told at once, in NetworkManager's words for the device's reason.
        raise dbus.exceptions.DBusException('802.1X supplicant failed',
                                            name='org.freedesktop.NetworkManager.ActivationFailed')
    if reason is not None:
        FAILED[0] += 1
        active = nm.AddActiveConnection(self, [dev_path], conn_path, ap_path, f'failing{FAILED[0]}', dbus.UInt32(1))
        GLib.timeout_add(50, _fail_later, self, active, dev_path, reason)
        return dbus.ObjectPath(active)
    active = nm.activate_connection(self, dbus.ObjectPath(conn_path), dbus.ObjectPath(dev_path), ap_path)
    _set_access_point(dev_path, ap_path)
    if ap_path in HIDDEN:
        # Joined, the access point has told its name.
        dbusmock.get_object(ap_path).Set(nm.ACCESS_POINT_IFACE, 'Ssid', dbus.ByteArray(HIDDEN[ap_path]))
    return active


def _enterprise_refusal(settings, identity, password, server):
    '''Why the 802.1X login fails, or None when it succeeds.'''
    x = settings.get('802-1x', {})
    if settings.get('802-11-wireless-security', {}).get('key-mgmt') != 'wpa-eap':
        return NO_SECRETS
    if [str(e) for e in x.get('eap', [])] != ['peap'] or str(x.get('phase2-auth', '')) != 'mschapv2':
        return SUPPLICANT_FAILED
    ca = bytes(x.get('ca-cert', b''))
    domain = str(x.get('domain-suffix-match', ''))
    if ca != b'file:///etc/ssl/certs/ca-certificates.crt\0' or not domain or not (
            server == domain or server.endswith('.' + domain)):
        return SUPPLICANT_FAILED
    if str(x.get('identity', '')) != identity or str(x.get('password', '')) != password:
        return NO_SECRETS
    return None


def _request_scan(self, options):
    SCANS[0] += 1
    ms = int(time.clock_gettime(time.CLOCK_BOOTTIME) * 1000)
    nm.SetProperty(dbusmock.get_object(nm.MANAGER_OBJ), self.path, nm.WIRELESS_DEVICE_IFACE, 'LastScan',
                   dbus.Int64(ms, variant_level=1))


def _radio_on():
    manager = dbusmock.get_object(nm.MANAGER_OBJ)
    for path in manager.Get(nm.MANAGER_IFACE, 'Devices'):
        dev = dbusmock.get_object(path)
        if int(dev.Get(nm.DEVICE_IFACE, 'DeviceType')) == 2 and int(dev.Get(nm.DEVICE_IFACE, 'State')) == 20:
            nm.SetProperty(manager, path, nm.DEVICE_IFACE, 'State', dbus.UInt32(30, variant_level=1))
            nm.SetProperty(manager, path, nm.DEVICE_IFACE, 'StateReason',
                           dbus.Struct((dbus.UInt32(30), dbus.UInt32(0)), signature='uu', variant_level=1))
            dev.EmitSignal(nm.DEVICE_IFACE, 'StateChanged', 'uuu', [dbus.UInt32(30), dbus.UInt32(20), dbus.UInt32(0)])


_plain_set = dbusmock.mockobject.DBusMockObject.Set


@dbus.service.method(dbus.PROPERTIES_IFACE, in_signature='ssv', out_signature='')
def _set(self, interface_name, property_name, value, *args, **kwargs):
    # Every mock object's Set: the radio coming on wakes the Wi-Fi devices.
    _plain_set(self, interface_name, property_name, value, *args, **kwargs)
    if interface_name == nm.MANAGER_IFACE and property_name == 'WirelessEnabled' and bool(value):
        _radio_on()


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def FailNextActivation(self, reason):
    '''The next activation fails with this reason of the active connection.'''
    FAIL_NEXT[0] = int(reason)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='u')
def AgentRequests(self):
    '''How many times the agents were asked for a key.'''
    return AGENT_REQUESTS[0]


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='u')
def ScanCount(self):
    '''How many scans were asked for.'''
    return SCANS[0]


@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='')
def RefuseDeletes(self, refuse):
    '''Whether deleting a connection is refused as polkit refuses it.'''
    REFUSE_DELETES[0] = bool(refuse)


@dbus.service.method(MOCK_IFACE, in_signature='ays', out_signature='')
def SetPassphrase(self, ssid, passphrase):
    '''The passphrase of the access points named ssid (bytes).'''
    PASSPHRASES[bytes(ssid)] = str(passphrase)


@dbus.service.method(MOCK_IFACE, in_signature='aysss', out_signature='')
def SetEnterprise(self, ssid, identity, password, server):
    '''The one login the 802.1X network ssid (bytes) accepts, and its server's name.'''
    ENTERPRISE[bytes(ssid)] = (str(identity), str(password), str(server))


@dbus.service.method(MOCK_IFACE, in_signature='o', out_signature='')
def HideSsid(self, ap_path):
    '''The access point broadcasts no name.'''
    ap = dbusmock.get_object(ap_path)
    HIDDEN[str(ap_path)] = bytes(ap.Get(nm.ACCESS_POINT_IFACE, 'Ssid'))
    ap.Set(nm.ACCESS_POINT_IFACE, 'Ssid', dbus.ByteArray(b''))


@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='')
def RefuseChanges(self, refuse):
    '''Whether polkit refuses every change and activation.'''
    REFUSE[0] = bool(refuse)


@dbus.service.method(MOCK_IFACE, in_signature='ssi', out_signature='s')
def AddWiFiDevice(self, device_name, iface_name, state):
    '''The template's Wi-Fi device, with Disconnect.'''
    path = nm.AddWiFiDevice(self, device_name, iface_name, state)
    dev = dbusmock.get_object(path)
    dev.AddMethod(nm.DEVICE_IFACE, 'Disconnect', '', '', _device_disconnect)
    dev.AddProperty(nm.WIRELESS_DEVICE_IFACE, 'ActiveAccessPoint', dbus.ObjectPath('/'))
    dev.AddProperty(nm.WIRELESS_DEVICE_IFACE, 'LastScan', dbus.Int64(-1))
    dev.AddMethod(nm.WIRELESS_DEVICE_IFACE, 'RequestScan', 'a{sv}', '', _request_scan)
    return path


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='a{sv}')
def ConnectionSettings(self, path, setting):
    '''One setting of a saved connection as NetworkManager keeps it, secrets
    included.'''
    return dbus.Dictionary(dbusmock.get_object(path).settings.get(setting, {}), signature='sv')


def load(mock, parameters):
    PASSPHRASES.clear()
    ENTERPRISE.clear()
    HIDDEN.clear()
    REFUSE[0] = False
    REFUSE_DELETES[0] = False
    FAIL_NEXT[0] = None
    AGENT_REQUESTS[0] = 0
    SCANS[0] = 0
    nm.load(mock, parameters)
    settings = dbusmock.get_object(nm.SETTINGS_OBJ)
    settings.AddMethod(nm.SETTINGS_IFACE, 'AddConnection', 'a{sa{sv}}', 'o', _add_connection)
    settings.AddMethod(nm.SETTINGS_IFACE, 'AddConnection2', 'a{sa{sv}}ua{sv}', 'oa{sv}', _add_connection2)
    manager = dbusmock.get_object(nm.MANAGER_OBJ)
    manager.AddMethod(nm.MANAGER_IFACE, 'ActivateConnection', 'ooo', 'o', _activate)
    dbusmock.mockobject.DBusMockObject.Set = _set

#!/usr/bin/python3
'''build/netsh over the real nmcli against NetworkManager on a private system
bus (python-dbusmock's template with the additions in template.py beside
this file), and one run of the whole program against it.

Exits 77 (skipped) only when no D-Bus bus can be started.'''

import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import unittest

import dbus
import dbusmock

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.environ.get('ZELNAR_BUILD_DIR', os.path.join(HERE, '..', '..', 'build'))
NETSH = os.path.join(BUILD, 'netsh')
NMCLI = '/usr/bin/nmcli'
PROFILE_WRITER = os.path.join(BUILD, 'tests', 'profile_writer')

DEV = '/org/freedesktop/NetworkManager/Devices/wlan0'
WPA2 = 0x188  # PSK, CCMP pairwise and group
HOSTILE = b'\x00\r\n:\\"$(rm -rf ~)\xff'

STOPPED = ('O Servi\xe7o de Configura\xe7\xe3o Autom\xe1tica de Rede Sem Fio (wlansvc) n\xe3o est\xe1 em '
           'execu\xe7\xe3o.\r\n')
NOT_ALLOWED = ('o NetworkManager n\xe3o deixou este usu\xe1rio alterar as redes sem fio. Use o Zelnar numa '
               'sess\xe3o aberta no pr\xf3prio computador, ou com sudo, ou pe\xe7a ao administrador que ponha '
               'seu usu\xe1rio no grupo netdev.\r\n')


def built_profile(kind, name, secret='', user='', password='', realm=''):
    '''The profile the program writes (written by build/tests/profile_writer), and
    the 802.1X user's credentials file beside it.'''
    return subprocess.run([PROFILE_WRITER, kind, name.encode('latin-1'), secret.encode('latin-1'),
                           user.encode('latin-1'), password.encode('latin-1'), realm.encode('latin-1')],
                          capture_output=True, check=True).stdout


def profile_xml(name, key):
    '''The profile file as the program writes it (name in Latin-1).'''
    hexname = name.encode('latin-1').hex().upper()
    return ('<?xml version="1.0"?>\r\n'
            '<WLANProfile xmlns="http://www.microsoft.com/networking/WLAN/profile/v1">\r\n'
            f'<name>{name}\r\n</name><SSIDConfig><SSID><hex>{hexname}</hex><name>{name}\r\n</name></SSID>'
            '</SSIDConfig><connectionType>ESS</connectionType><connectionMode>auto</connectionMode>'
            '<MSM><security><authEncryption><authentication>WPA2PSK</authentication>'
            '<encryption>AES</encryption><useOneX>false</useOneX></authEncryption>'
            '<sharedKey><keyType>passPhrase</keyType><protected>false</protected>'
            f'<keyMaterial>{key.replace("&", "&amp;").replace("<", "&lt;")}</keyMaterial></sharedKey>'
            '</security></MSM></WLANProfile>\r\n').encode('latin-1')


class NetworkManagerMock(dbusmock.DBusTestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix='zelnar-nm-')
        os.chmod(cls.tmp, 0o755)
        cls.mock_proc, cls.nm = cls.spawn_server_template(
            os.path.join(HERE, 'template.py'), {'Version': '1.42.4'}, stdout=subprocess.DEVNULL)
        cls.mock = dbus.Interface(cls.nm, dbusmock.MOCK_IFACE)
        # nmcli, with every command line it is given written down first.
        os.makedirs(os.path.join(cls.tmp, 'bin'))
        cls.log = os.path.join(cls.tmp, 'nmcli.log')
        wrapper = os.path.join(cls.tmp, 'bin', 'nmcli')
        with open(wrapper, 'w') as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$@" -- >> {cls.log}\nexec {NMCLI} "$@"\n')
        os.chmod(wrapper, 0o755)

    @classmethod
    def tearDownClass(cls):
        cls.mock_proc.terminate()
        cls.mock_proc.wait()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        self.mock.Reset()
        self.runtime = tempfile.mkdtemp(dir=self.tmp)
        if os.path.exists(self.log):
            os.remove(self.log)
        self.world()

    def world(self):
        m = self.mock
        m.AddWiFiDevice('wlan0', 'wlp2s0', 30)
        self.aps = {
            'cafe': m.AddAccessPoint(DEV, 'cafe', 'Caf\xe9 Central', '3C:84:6A:10:22:01', 2, 5180, 54000, 72, WPA2),
            'casa': m.AddAccessPoint(DEV, 'casa', 'CasaAzul', '00:11:22:33:44:55', 2, 2437, 54000, 80, WPA2),
            'bib': m.AddAccessPoint(DEV, 'bib', 'Biblioteca', '66:77:88:99:AA:BB', 2, 2412, 54000, 40, 0),
            'hostile': m.AddAccessPoint(DEV, 'hostile', 'x', '52:0F:76:5E:01:9B', 2, 2462, 54000, 30, WPA2),
        }
        m.SetProperty(self.aps['hostile'], 'org.freedesktop.NetworkManager.AccessPoint', 'Ssid',
                      dbus.ByteArray(HOSTILE, variant_level=1))
        m.SetPassphrase(dbus.ByteArray('Caf\xe9 Central'.encode()), 'cafe2024')
        m.SetPassphrase(dbus.ByteArray(b'CasaAzul'), 'k3y "$(touch /tmp/owned)"; `id` x')
        # A saved connection, active.
        settings = self.system_bus().get_object('org.freedesktop.NetworkManager',
                                                '/org/freedesktop/NetworkManager/Settings')
        conn = settings.AddConnection({
            'connection': {'id': 'Caf\xe9 Central', 'uuid': '5b0c2a3e-7f41-4c55-9a1e-0d3b2c4f6a10',
                           'type': '802-11-wireless'},
            '802-11-wireless': {'ssid': dbus.ByteArray('Caf\xe9 Central'.encode()), 'mode': 'infrastructure'},
            '802-11-wireless-security': {'key-mgmt': 'wpa-psk', 'psk': 'cafe2024'},
        }, dbus_interface='org.freedesktop.NetworkManager.Settings')
        manager = self.system_bus().get_object('org.freedesktop.NetworkManager', '/org/freedesktop/NetworkManager')
        manager.ActivateConnection(conn, DEV, '/', dbus_interface='org.freedesktop.NetworkManager')

    def system_bus(self):
        return self.get_dbus(system_bus=True)

    def env(self, **extra):
        env = {
            'PATH': os.path.join(self.tmp, 'bin') + ':/usr/bin:/bin',
            'DBUS_SYSTEM_BUS_ADDRESS': os.environ['DBUS_SYSTEM_BUS_ADDRESS'],
            'ZELNAR_WIFI': 'nm',
            'XDG_RUNTIME_DIR': self.runtime,
            'HOME': self.runtime,
            # nmcli in Portuguese, unless netsh says otherwise.
            'LANGUAGE': 'pt_BR:pt',
            'LANG': 'pt_BR.UTF-8',
        }
        env.update(extra)
        return env

    def netsh(self, *args, user=None, **extra):
        # The program hands netsh Latin-1 words.
        cmd = [NETSH, *(a.encode('latin-1') for a in args)]
        env = self.env(**extra)
        if user:
            cmd = ['setpriv', f'--reuid={user}', f'--regid={pwd.getpwnam(user).pw_gid}', '--clear-groups', *cmd]
            os.chown(self.runtime, pwd.getpwnam(user).pw_uid, -1)
        r = subprocess.run(cmd, env=env, capture_output=True, timeout=60)
        return r.stdout.decode('latin-1'), r.returncode

    def add_profile(self, name, key, **kw):
        path = os.path.join(self.runtime, 'zelnar.xml')
        with open(path, 'wb') as f:
            f.write(profile_xml(name, key))
        os.chmod(path, 0o644)
        return self.netsh('wlan', 'add', 'profile', 'filename=' + path, **kw)

    def connections(self):
        '''Saved connections: id -> object path.'''
        bus = self.system_bus()
        out = {}
        settings = bus.get_object('org.freedesktop.NetworkManager', '/org/freedesktop/NetworkManager/Settings')
        for path in settings.ListConnections(dbus_interface='org.freedesktop.NetworkManager.Settings'):
            c = self.mock.ConnectionSettings(path, 'connection')
            out[str(c['id'])] = path
        return out

    def active_id(self):
        dev = self.system_bus().get_object('org.freedesktop.NetworkManager', DEV)
        active = dev.Get('org.freedesktop.NetworkManager.Device', 'ActiveConnection',
                         dbus_interface=dbus.PROPERTIES_IFACE)
        if str(active) == '/':
            return None
        ac = self.system_bus().get_object('org.freedesktop.NetworkManager', active)
        return str(ac.Get('org.freedesktop.NetworkManager.Connection.Active', 'Id',
                          dbus_interface=dbus.PROPERTIES_IFACE))

    def command_lines(self):
        with open(self.log, 'rb') as f:
            return f.read()

    def test_lists_the_networks_with_signal_and_security(self):
        def net(n, name, auth, cipher):
            return (f'SSID {n} : {name}\r\n    Tipo de rede            : Infraestrutura\r\n'
                    f'    Autentica\xe7\xe3o            : {auth}\r\n    Criptografia            : {cipher}\r\n')

        def ap(bssid, signal, radio, channel):
            return (f'    BSSID 1                 : {bssid}\r\n         Sinal             : {signal}%\r\n'
                    f'         Tipo de r\xe1dio      : {radio}\r\n         Canal              : {channel}\r\n')
        expected = ('Nome da interface : wlp2s0\r\nH\xe1 4 redes vis\xedveis no momento.\r\n\r\n' +
                    net(1, 'CasaAzul', 'WPA2-Personal', 'CCMP') + ap('00:11:22:33:44:55', 80, '802.11n', 6) +
                    net(2, 'Caf\xe9 Central', 'WPA2-Personal', 'CCMP') +
                    ap('3c:84:6a:10:22:01', 72, '802.11ac', 36) +
                    net(3, 'Biblioteca', 'Aberta', 'Nenhuma') + ap('66:77:88:99:aa:bb', 40, '802.11n', 1) +
                    net(4, '???:\\"$(rm -rf ~)\xff', 'WPA2-Personal', 'CCMP') +
                    ap('52:0f:76:5e:01:9b', 30, '802.11n', 11))
        self.assertEqual(self.netsh('wlan', 'show', 'networks', 'mode=bssid'), (expected, 0))
        interfaces, _ = self.netsh('wlan', 'show', 'interfaces')
        for line in ('    Estado                 : conectado\r\n', '    SSID                   : Caf\xe9 Central\r\n',
                     '    Sinal                  : 72%\r\n', '    Perfil                 : Caf\xe9 Central\r\n'):
            self.assertIn(line, interfaces)
        profiles, _ = self.netsh('wlan', 'show', 'profiles')
        self.assertIn('    Perfil de Todos os Usu\xe1rios : Caf\xe9 Central\r\n', profiles)

    def test_a_typed_key_reaches_networkmanager_and_no_command_line(self):
        key = 'k3y "$(touch /tmp/owned)"; `id` x'
        self.assertEqual(self.add_profile('CasaAzul', key), ('O perfil CasaAzul foi adicionado na interface wlp2s0.\r\n', 0))
        path = self.connections()['CasaAzul']
        self.assertEqual(str(self.mock.ConnectionSettings(path, '802-11-wireless-security')['psk']), key)
        self.assertEqual(bytes(self.mock.ConnectionSettings(path, '802-11-wireless')['ssid']), b'CasaAzul')
        # NetworkManager leaves out a setting at its default: autoconnect yes.
        self.assertTrue(self.mock.ConnectionSettings(path, 'connection').get('autoconnect', True))
        self.assertEqual(self.netsh('wlan', 'connect', 'name=CasaAzul'),
                         ('Solicita\xe7\xe3o de conex\xe3o conclu\xedda com \xeaxito.\r\n', 0))
        self.assertEqual(self.active_id(), 'CasaAzul')
        self.assertNotIn(b'k3y', self.command_lines())
        self.assertIn(b'connection\nadd\n', self.command_lines())

    def test_the_added_connection_belongs_to_the_user(self):
        out, status = self.add_profile('CasaAzul', 'k3y "$(touch /tmp/owned)"; `id` x', user='nobody')
        self.assertEqual((out, status), ('O perfil CasaAzul foi adicionado na interface wlp2s0.\r\n', 0))
        path = self.connections()['CasaAzul']
        self.assertEqual([str(p) for p in self.mock.ConnectionSettings(path, 'connection')['permissions']],
                         ['user:nobody:'])

    def test_a_wrong_key_fails_and_its_profile_goes(self):
        self.add_profile('CasaAzul', 'errada123')
        self.assertEqual(self.netsh('wlan', 'connect', 'name=CasaAzul'),
                         ('Falha ao conectar \xe0 rede "CasaAzul": a chave de seguran\xe7a da rede n\xe3o est\xe1 '
                          'correta.\r\n', 1))
        self.assertNotEqual(self.active_id(), 'CasaAzul')
        self.assertEqual(self.netsh('wlan', 'delete', 'profile', 'name=CasaAzul'),
                         ('O perfil "CasaAzul" foi exclu\xeddo da interface "wlp2s0".\r\n', 0))
        self.assertEqual(sorted(self.connections()), ['Caf\xe9 Central'])

    def test_the_connected_network_disconnects(self):
        self.assertEqual(self.netsh('wlan', 'disconnect'),
                         ('Solicita\xe7\xe3o de desconex\xe3o conclu\xedda com \xeaxito para a interface "wlp2s0".\r\n',
                          0))
        self.assertIsNone(self.active_id())
        self.assertIn('    Estado                 : desconectado\r\n', self.netsh('wlan', 'show', 'interfaces')[0])

    def test_a_refusal_of_polkit_is_told_in_words_to_act_on(self):
        self.mock.RefuseChanges(True)
        self.assertEqual(self.add_profile('CasaAzul', 'segredo123'),
                         ('Falha ao adicionar o perfil: ' + NOT_ALLOWED, 1))
        self.assertEqual(self.netsh('wlan', 'connect', 'name=CasaAzul'),
                         ('Falha na solicita\xe7\xe3o de conex\xe3o: ' + NOT_ALLOWED, 1))
        self.assertEqual(self.netsh('wlan', 'connect', 'name=Caf\xe9 Central'),
                         ('Falha na solicita\xe7\xe3o de conex\xe3o: ' + NOT_ALLOWED, 1))
        self.assertEqual(sorted(self.connections()), ['Caf\xe9 Central'])

    def test_the_radio_switched_off(self):
        # Airplane mode: NetworkManager keeps the device, "unavailable".
        self.mock.Reset()
        self.mock.AddWiFiDevice('wlan0', 'wlp2s0', 20)
        self.mock.SetProperty('/org/freedesktop/NetworkManager', 'org.freedesktop.NetworkManager',
                              'WirelessEnabled', False)
        off = ('A interface de rede local sem fio est\xe1 desligada e n\xe3o oferece suporte \xe0 '
               'opera\xe7\xe3o solicitada.\r\n', 1)
        self.assertEqual(self.netsh('wlan', 'show', 'networks', 'mode=bssid'), off)
        self.assertEqual(self.netsh('wlan', 'connect', 'name=CasaAzul'), off)

    def test_a_saved_network_is_forgotten_and_a_refusal_is_said(self):
        self.add_profile('CasaAzul', 'segredo123')
        self.mock.RefuseDeletes(True)
        self.assertEqual(self.netsh('wlan', 'delete', 'profile', 'name=CasaAzul'),
                         ('Falha ao excluir o perfil: ' + NOT_ALLOWED, 1))
        self.assertIn('CasaAzul', self.connections())
        self.mock.RefuseDeletes(False)
        # The connected one too: NetworkManager takes it down.
        for name in ('CasaAzul', 'Caf\xe9 Central'):
            self.assertEqual(self.netsh('wlan', 'delete', 'profile', 'name=' + name),
                             (f'O perfil "{name}" foi exclu\xeddo da interface "wlp2s0".\r\n', 0))
        self.assertEqual(self.connections(), {})
        self.assertIsNone(self.active_id())

    def test_the_radio_is_switched_on_and_the_networks_listed(self):
        self.mock.Reset()
        self.mock.AddWiFiDevice('wlan0', 'wlp2s0', 20)
        self.mock.AddAccessPoint(DEV, 'casa', 'CasaAzul', '00:11:22:33:44:55', 2, 2437, 54000, 80, WPA2)
        self.mock.SetProperty('/org/freedesktop/NetworkManager', 'org.freedesktop.NetworkManager',
                              'WirelessEnabled', False)
        self.assertEqual(self.netsh('interface', 'set', 'interface', 'name=wlp2s0', 'admin=enabled'), ('', 0))
        self.assertIn(b'radio\nwifi\non\n', self.command_lines())
        networks, status = self.netsh('wlan', 'show', 'networks', 'mode=bssid')
        self.assertEqual(status, 0)
        self.assertIn('SSID 1 : CasaAzul\r\n', networks)

    def test_a_new_scan_is_asked_for_and_waited_for(self):
        self.assertEqual(self.netsh('wlan', 'scan'), ('', 0))
        self.assertEqual(self.mock.ScanCount(), 1)
        self.assertIn(b'--rescan\nyes\n', self.command_lines())

    def test_failures_are_said_in_portuguese(self):
        failed = 'Falha na solicita\xe7\xe3o de conex\xe3o: '
        wrong_key = ('Falha ao conectar \xe0 rede "Caf\xe9 Central": a chave de seguran\xe7a da rede n\xe3o est\xe1 '
                     'correta.\r\n')
        cases = {
            6: failed + 'a rede n\xe3o respondeu a tempo; aproxime-se do roteador e tente de novo.\r\n',
            9: wrong_key,
            10: wrong_key,
            # A reason the table does not know keeps nmcli's words.
            3: failed + 'o NetworkManager n\xe3o conseguiu ativar a conex\xe3o: Connection activation failed: '
                        'The base network connection was interrupted\r\n',
        }
        for reason, answer in cases.items():
            self.mock.FailNextActivation(reason)
            self.assertEqual(self.netsh('wlan', 'connect', 'name=Caf\xe9 Central'), (answer, 1), reason)

    def test_a_wrong_key_asks_no_secret_agent(self):
        self.add_profile('CasaAzul', 'errada123')
        path = self.connections()['CasaAzul']
        self.assertEqual(int(self.mock.ConnectionSettings(path, '802-11-wireless-security')['psk-flags']), 4)
        out, status = self.netsh('wlan', 'connect', 'name=CasaAzul')
        self.assertEqual(status, 1)
        self.assertIn('a chave de seguran\xe7a da rede n\xe3o est\xe1 correta', out)
        self.assertEqual(self.mock.AgentRequests(), 0)

    def test_no_wifi_device_and_no_networkmanager(self):
        self.mock.Reset()
        self.assertEqual(self.netsh('wlan', 'show', 'networks', 'mode=bssid'),
                         ('N\xe3o h\xe1 nenhuma interface sem fio no sistema.\r\n', 1))
        self.assertEqual(self.netsh('wlan', 'show', 'interfaces', DBUS_SYSTEM_BUS_ADDRESS='unix:path=/nonexistent'),
                         (STOPPED, 1))

    def add_built(self, kind, name, secret='', user='', password='', realm=''):
        '''add profile with the program's own profile (and credentials) files.'''
        path = os.path.join(self.runtime, 'zelnar.xml')
        with open(path, 'wb') as f:
            f.write(built_profile(kind, name, secret, realm=realm))
        args = ['wlan', 'add', 'profile', 'filename=' + path]
        if kind == 'eap':
            users = os.path.join(self.runtime, 'zelnar-eap.xml')
            with open(users, 'wb') as f:
                f.write(built_profile('user', name, user=user, password=password))
            os.chmod(users, 0o600)
            args.append('eapuserdata=' + users)
        return self.netsh(*args)

    def setting(self, name, setting):
        return self.mock.ConnectionSettings(self.connections()[name], setting)

    def test_a_hidden_network_is_joined_by_its_name(self):
        ap = self.mock.AddAccessPoint(DEV, 'oculta', 'Casa Oculta', '52:0F:76:5E:01:9C', 2, 2437, 54000, 33, WPA2)
        self.mock.HideSsid(ap)
        self.mock.SetPassphrase(dbus.ByteArray(b'Casa Oculta'), 'rede-oculta')
        listed, _ = self.netsh('wlan', 'show', 'networks')
        self.assertIn(' : \r\n    Tipo de rede', listed)
        self.assertNotIn('Casa Oculta', listed)
        self.assertEqual(self.add_built('hidden', 'Casa Oculta', 'rede-oculta'),
                         ('O perfil Casa Oculta foi adicionado na interface wlp2s0.\r\n', 0))
        self.assertTrue(self.setting('Casa Oculta', '802-11-wireless')['hidden'])
        self.assertEqual(self.netsh('wlan', 'connect', 'name=Casa Oculta'),
                         ('Solicita\xe7\xe3o de conex\xe3o conclu\xedda com \xeaxito.\r\n', 0))
        self.assertEqual(self.active_id(), 'Casa Oculta')
        # A name not in range is the usual failure.
        self.add_built('hidden', 'Outra Casa', 'rede-oculta')
        self.assertEqual(self.netsh('wlan', 'connect', 'name=Outra Casa'),
                         ('A rede especificada pelo perfil "Outra Casa" n\xe3o est\xe1 dispon\xedvel para conex\xe3o.\r\n',
                          1))

    def enterprise_world(self):
        self.mock.AddAccessPoint(DEV, 'eduroam', 'eduroam', '00:1D:A2:60:11:01', 2, 5200, 54000, 63, 0x200 | 0x188)
        self.mock.SetEnterprise(dbus.ByteArray(b'eduroam'), 'aluno@ufx.br', 'segredo 123', 'radius.ufx.br')

    def test_eduroam_gets_peap_with_the_server_checked_and_the_password_on_no_command_line(self):
        self.enterprise_world()
        listed, _ = self.netsh('wlan', 'show', 'networks')
        self.assertIn(' : eduroam\r\n    Tipo de rede            : Infraestrutura\r\n'
                      '    Autentica\xe7\xe3o            : WPA2-Enterprise\r\n', listed)
        self.assertEqual(self.add_built('eap', 'eduroam', user='aluno@ufx.br', password='segredo 123', realm='ufx.br'),
                         ('O perfil eduroam foi adicionado na interface wlp2s0.\r\n', 0))
        x = self.setting('eduroam', '802-1x')
        self.assertEqual([str(e) for e in x['eap']], ['peap'])
        self.assertEqual(str(x['phase2-auth']), 'mschapv2')
        self.assertEqual(str(x['identity']), 'aluno@ufx.br')
        self.assertEqual(str(x['anonymous-identity']), 'anonymous@ufx.br')
        self.assertEqual(bytes(x['ca-cert']), b'file:///etc/ssl/certs/ca-certificates.crt\0')
        self.assertEqual(str(x['domain-suffix-match']), 'ufx.br')
        self.assertEqual(str(x['password']), 'segredo 123')
        self.assertEqual(int(x['password-flags']), 4)  # never asked of a desktop agent
        self.assertEqual(str(self.setting('eduroam', '802-11-wireless-security')['key-mgmt']), 'wpa-eap')
        self.assertEqual(self.netsh('wlan', 'connect', 'name=eduroam'),
                         ('Solicita\xe7\xe3o de conex\xe3o conclu\xedda com \xeaxito.\r\n', 0))
        self.assertNotIn(b'segredo', self.command_lines())
        self.assertNotIn(b'aluno', self.command_lines())

    def test_eduroam_refusals_say_the_password_or_the_certificate(self):
        self.enterprise_world()
        self.add_built('eap', 'eduroam', user='aluno@ufx.br', password='errada', realm='ufx.br')
        self.assertEqual(self.netsh('wlan', 'connect', 'name=eduroam'),
                         ('Falha ao conectar \xe0 rede "eduroam": o usu\xe1rio ou a senha n\xe3o foram aceitos.\r\n', 1))
        self.add_built('eap', 'eduroam', user='aluno@ufx.br', password='segredo 123', realm='ufy.br')
        self.assertEqual(self.netsh('wlan', 'connect', 'name=eduroam'),
                         ('Falha ao conectar \xe0 rede "eduroam": o certificado do servidor n\xe3o foi aceito.\r\n', 1))
        self.assertNotEqual(self.active_id(), 'eduroam')

    def test_a_wpa3_only_network_gets_sae(self):
        sae = 0x400 | 0x8 | 0x80  # SAE key management, CCMP
        ap = self.mock.AddAccessPoint(DEV, 'wpa3', 'Casa WPA3', '9C:53:22:01:00:01', 2, 5180, 54000, 70, sae)
        self.mock.SetProperty(ap, 'org.freedesktop.NetworkManager.AccessPoint', 'WpaFlags',
                              dbus.UInt32(0, variant_level=1))  # RSN only: no WPA1
        self.mock.SetPassphrase(dbus.ByteArray(b'Casa WPA3'), 'wpa3segura')
        listed, _ = self.netsh('wlan', 'show', 'networks')
        self.assertIn(' : Casa WPA3\r\n    Tipo de rede            : Infraestrutura\r\n'
                      '    Autentica\xe7\xe3o            : WPA3-Personal\r\n', listed)
        self.add_built('sae', 'Casa WPA3', 'wpa3segura')
        self.assertEqual(str(self.setting('Casa WPA3', '802-11-wireless-security')['key-mgmt']), 'sae')
        self.assertEqual(self.netsh('wlan', 'connect', 'name=Casa WPA3'),
                         ('Solicita\xe7\xe3o de conex\xe3o conclu\xedda com \xeaxito.\r\n', 0))

    def test_the_connectivity_states(self):
        line = '    Conectividade          : %s\r\n'
        for state, said in ((4, 'internet'), (3, 'limitada'), (2, 'portal'), (1, 'nenhuma'), (0, 'desconhecida')):
            self.mock.SetConnectivity(state)
            self.assertEqual(self.netsh('wlan', 'show', 'connectivity'), (line % said, 0), state)
            self.assertEqual(self.netsh('wlan', 'show', 'connectivity', 'check=yes'), (line % said, 0), state)
        self.assertIn(b'networking\nconnectivity\n--', self.command_lines())
        self.assertIn(b'networking\nconnectivity\ncheck\n--', self.command_lines())
        # A NetworkManager without the check says nothing of it.
        manager = self.system_bus().get_object('org.freedesktop.NetworkManager', '/org/freedesktop/NetworkManager')
        dbus.Interface(manager, dbusmock.MOCK_IFACE).AddMethod(
            'org.freedesktop.NetworkManager', 'CheckConnectivity', '', 'u',
            'raise dbus.exceptions.DBusException("disabled", name="org.freedesktop.NetworkManager.Failed")')
        self.assertEqual(self.netsh('wlan', 'show', 'connectivity', 'check=yes'), (line % 'desconhecida', 0))

    def test_names_outside_latin1_never_look_alike_and_join_exactly_their_network(self):
        for name, bssid, key in (('Caf\u00e9 \U0001F600', '02:00:00:00:00:01', 'sorriso123'),
                                 ('Caf\u00e9 \U0001F60E', '02:00:00:00:00:02', 'oculos1234'),
                                 ('\u0421\u0435\u0442\u044c', '02:00:00:00:00:03', 'cirilico12')):
            self.mock.AddAccessPoint(DEV, bssid[-2:], name, bssid, 2, 2412, 54000, 60, WPA2)
            self.mock.SetPassphrase(dbus.ByteArray(name.encode()), key)
        listed, _ = self.netsh('wlan', 'show', 'networks')
        for shown in ('Caf\xe9 [U+1F600]', 'Caf\xe9 [U+1F60E]', '[U+0421][U+0435][U+0442][U+044C]'):
            self.assertIn(' : ' + shown + '\r\n', listed)
        self.add_built('psk', 'Caf\xe9 [U+1F60E]', 'oculos1234')
        self.assertEqual(self.netsh('wlan', 'connect', 'name=Caf\xe9 [U+1F60E]'),
                         ('Solicita\xe7\xe3o de conex\xe3o conclu\xedda com \xeaxito.\r\n', 0))
        self.assertEqual(self.active_id(), 'Caf\u00e9 \U0001F60E')
        self.assertEqual(bytes(self.setting('Caf\u00e9 \U0001F60E', '802-11-wireless')['ssid']),
                         'Caf\u00e9 \U0001F60E'.encode())

    def test_the_whole_program(self):
        program = os.path.join(BUILD, 'tests', 'nm_program')
        env = dict(os.environ)
        env.update(self.env(ZELNAR_BUILD_DIR=BUILD))
        r = subprocess.run([program], env=env, capture_output=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stdout.decode(errors='replace')[-3000:])
        # The wrong key's connection went again.
        self.assertEqual(sorted(self.connections()), ['Caf\xe9 Central'])


def main():
    if not os.access(NETSH, os.X_OK):
        print(f'{NETSH} is not built', file=sys.stderr)
        return 1
    # A system bus of our own that, like the real one, lets every user in.
    conf_dir = tempfile.mkdtemp(prefix='zelnar-bus-')
    conf = os.path.join(conf_dir, 'system.conf')
    with open(conf, 'w') as f:
        f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"\n'
                ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                '<busconfig><type>system</type><keep_umask/><listen>unix:tmpdir=/tmp</listen>'
                '<policy context="default"><allow user="*"/><allow send_destination="*" eavesdrop="true"/>'
                '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>\n')
    try:
        pid, address = dbusmock.DBusTestCase.start_dbus(conf=conf)
    except Exception as e:  # noqa: BLE001
        print(f'SKIPPED: D-Bus cannot start here: {e}')
        return 77
    os.environ['DBUS_SYSTEM_BUS_ADDRESS'] = address
    try:
        result = unittest.main(argv=[sys.argv[0]] + sys.argv[1:], exit=False, verbosity=2).result
    finally:
        dbusmock.DBusTestCase.stop_dbus(pid)
        shutil.rmtree(conf_dir, ignore_errors=True)
    return 0 if result.wasSuccessful() else 1


if __name__ == '__main__':
    sys.exit(main())

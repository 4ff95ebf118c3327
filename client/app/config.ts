// Settings of the deployment, fixed at build time (Vite env), with defaults for the local service.
const env = import.meta.env ?? {}

function setting(name: string, fallback: string): string {
  const value = (env as Record<string, string | undefined>)[name]
  return value && value.trim() ? value.trim() : fallback
}

function withSlash(url: string): string {
  return url.endsWith('/') ? url : `${url}/`
}

export const config = {
  appName: '澄岳训练营',
  versionCode: '111',
  /** Every service path is appended to this address unchanged. */
  serviceBaseUrl: withSlash(setting('VITE_SERVICE_BASE_URL', 'http://127.0.0.1:8780/')),
  socketBaseUrl: setting('VITE_SOCKET_BASE_URL', 'ws://127.0.0.1:8780').replace(/\/+$/, ''),
  /** Where a battle invitation leads; empty: this client's own start address, which takes the code. */
  battleLandingUrl: setting('VITE_BATTLE_LANDING_URL', ''),
  makerHomeUrl: setting('VITE_MAKER_HOME_URL', 'http://127.0.0.1:8780/about.html'),
  /** Where others open the client (invite links); empty: the address this client runs at. */
  publicWebUrl: setting('VITE_PUBLIC_WEB_URL', ''),
  articleSiteUrl: setting('VITE_ARTICLE_SITE_URL', 'http://127.0.0.1:8780').replace(/\/+$/, ''),
  serviceAgreementUrl: setting('VITE_SERVICE_AGREEMENT_URL', 'http://127.0.0.1:8780/legal/service.html'),
  privacyPolicyUrl: setting('VITE_PRIVACY_POLICY_URL', 'http://127.0.0.1:8780/legal/privacy.html'),
  userAgreementUrl: setting('VITE_USER_AGREEMENT_URL', 'http://127.0.0.1:8780/legal/user.html'),
  /** Network time-out for requests, sockets, uploads and downloads. */
  timeoutMs: 60000,
} as const

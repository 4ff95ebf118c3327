// The avatar's way to the service: the picked local image, uploaded to "uploadAvatar.php".
import { uploadFile } from '../../../app/request'
import { readLocalImage } from '../../../app/session'

/** The new avatar's address; fails with the reason. */
export async function uploadAvatar(path: string, openid: string): Promise<string> {
  const fileName = `avatar_${openid.slice(0, 8)}_${Date.now()}.jpg`
  const file = await readLocalImage(path, fileName)
  const answer = await uploadFile({ url: 'uploadAvatar.php', file, fileName, name: 'file', formData: { openid } })
  let parsed
  try {
    parsed = JSON.parse(answer.data)
  } catch {
    throw new Error('头像上传失败：响应解析异常')
  }
  if (parsed?.success === true && typeof parsed.avatarUrl === 'string') return parsed.avatarUrl
  throw new Error(parsed?.message || '头像上传失败')
}

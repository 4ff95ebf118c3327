// The avatar's way to the service: the picked local image, uploaded to "uploadAvatar.php".
import { uploadLocalImage } from '../../../app/session'

/** The new avatar's address; fails with the reason. */
export async function uploadAvatar(path: string, openid: string): Promise<string> {
  const fileName = `avatar_${openid.slice(0, 8)}_${Date.now()}.jpg`
  const { answer } = await uploadLocalImage('uploadAvatar.php', path, fileName, openid)
  if (answer === null || typeof answer !== 'object') throw new Error('头像上传失败：响应解析异常')
  if (answer.success === true && typeof answer.avatarUrl === 'string') return answer.avatarUrl
  throw new Error(answer.message || '头像上传失败')
}
